/*
 * Loads the threshold files named by a run's inks into memory, then writes them into the run's
 * folder and redirects the inks to those copies. The constructor reads each distinct path once and
 * notes which file each ink uses; CopyInto relies on that mapping, so it is to be called once, and
 * only after Read() has returned true. The caller's ink list is left unchanged, since the
 * redirected inks are separate copies.
 */
#include "ThresholdFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Prologue.h"
#include "SupportFileRead.h"

namespace orvogs {
namespace {

// Why the file cannot be used, in a few words.
std::string WhyNotUsable(const TSupportFileRead& read) {
    switch (read.status) {
    case TSupportFileStatus::NotAFile:
        return "it is not a regular file";
    case TSupportFileStatus::ForeignLink:
        return "<" + read.linkPath + "> is a symbolic link made by another user (" + std::to_string(read.linkOwner) +
               ")";
    case TSupportFileStatus::LinkWhereOthersWrite:
        return "<" + read.linkPath + "> is a symbolic link in a folder that other users may write";
    case TSupportFileStatus::TooLarge:
        return "it holds " + std::to_string(read.size) + " bytes, more than a threshold file ever holds (" +
               std::to_string(kMaxSupportFileBytes) + ")";
    // The remaining statuses are explained by the error number that came with the read.
    default:
        return std::strerror(read.error);
    }
}

// The error number of writing bytes into a new file at path; 0 when they
// are all there.
int WriteWhole(const std::string& path, const std::string& bytes) {
    // O_EXCL makes an existing name an error, so nothing already in the folder is overwritten or
    // followed.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = 0;
    for (size_t written = 0; written < bytes.size() && error == 0;) {
        // A write may take only part of the data, so the loop resumes at the first unwritten byte.
        // EINTR leaves the error at 0 and tries again; a count of 0 is reported as ENOSPC, which
        // also keeps the loop from spinning.
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count > 0)
            written += static_cast<size_t>(count);
        else if (count == 0 || errno != EINTR)
            error = count == 0 ? ENOSPC : errno;
    }
    // Closing can report a late write failure, but an earlier error takes precedence.
    if (close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

}  // namespace

ThresholdFiles::ThresholdFiles(const rip_params& params) : params_(params) {
    if (!ReadsThresholdFiles(params))
        return;
    for (const rip_ink* ink = params.inks; ink; ink = ink->next) {
        const std::string path = ink->threshold_file ? ink->threshold_file : "";
        // Inks naming the same path share one entry: paths A, B, A give two files and the indexes
        // 0, 1, 0.
        const auto known = std::find_if(files_.begin(), files_.end(), [&](const File& f) { return f.path == path; });
        if (known != files_.end()) {
            file_of_ink_.push_back(static_cast<size_t>(known - files_.begin()));
            continue;
        }
        TSupportFileRead read = twReadSupportFile(path);
        if (read.status != TSupportFileStatus::Read) {
            failure_.code = ORVOGS_ERR_THRESHOLD_FILE;
            failure_.path = path;
            failure_.system_reason = WhyNotUsable(read);
            failure_.reason = "The threshold file <" + path + "> cannot be used: " + failure_.system_reason +
                              "; the job is not rasterised.";
            // The first unusable file ends the reading, leaving later inks without an index.
            return;
        }
        // The size before the push is the index the new entry will have.
        file_of_ink_.push_back(files_.size());
        files_.push_back(File{path, std::move(read.bytes), std::string()});
    }
}

bool ThresholdFiles::CopyInto(const std::string& folder) {
    // With no files read, Params() keeps pointing at the caller's own ink list.
    if (files_.empty())
        return true;
    for (size_t i = 0; i < files_.size(); ++i) {
        files_[i].copy = folder + "/thresholds-" + std::to_string(i + 1);
        const int error = WriteWhole(files_[i].copy, files_[i].bytes);
        if (error != 0) {
            // Not the file's fault: the run's folder takes no data.
            failure_.code = ORVOGS_ERR_FOLDER_TAKES_NO_DATA;
            failure_.folder_kind = ORVOGS_FOLDER_TEMPORARY;
            failure_.path = folder;
            failure_.system_reason = std::strerror(error);
            failure_.reason = "The temporary folder <" + folder + "> of the run cannot be written: " +
                              failure_.system_reason + "; the job is not rasterised.";
            return false;
        }
    }
    // The same list of inks, each naming its copy.
    for (const rip_ink* ink = params_.inks; ink; ink = ink->next)
        inks_.push_back(*ink);
    // Links are set only once the vector is complete, because growing it could move the inks and
    // leave earlier next pointers dangling. The name pointers likewise refer to strings in files_,
    // which must not change from here on.
    for (size_t i = 0; i < inks_.size(); ++i) {
        inks_[i].threshold_file = const_cast<char*>(files_[file_of_ink_[i]].copy.c_str());
        inks_[i].next = i + 1 < inks_.size() ? &inks_[i + 1] : nullptr;
    }
    params_.inks = inks_.empty() ? nullptr : inks_.data();
    return true;
}

}  // namespace orvogs
