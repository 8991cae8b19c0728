/*
 * Reads single support files and lists folders of them, wording each refusal as a translated line
 * for the log. A listing holds the folder open, takes its names from varnix::ListFolder and puts
 * each through IsListed, which accepts it or tallies the reason in a CPassedOver; the tally is
 * logged once, after the last name. Links are judged by trying to open them, other entries by
 * their fstatat data alone. A single load goes through twReadSupportFile and logs its own failure.
 * No state is kept between calls.
 */
#include "SupportFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <wx/intl.h>
#include <wx/log.h>

#include "PathNames.h"
#include "SharedRoutines.h"
#include "folderlisting.h"

namespace {

// What a listing passes over, by why; the first entry of each kind named.
// Logged as one line for the listing: a folder planted with ten thousand
// folders must not write ten thousand lines.
class CPassedOver {
public:
  // kKinds stays last: it is the number of kinds and sizes m_tallies. The order of the others is
  // the order in which the log line tells them.
  enum Kind { kFolder, kLink, kForeignLink, kLinkWhereOthersWrite, kNotAFile, kTooLarge, kUnreadable, kKinds };

  // Only the first entry of a kind leaves its name and reason; later ones are just counted. Two
  // foreign links made by different users are thus told under the first one's owner.
  void Add(Kind kind, const std::string& name, const wxString& why) {
    Tally& tally = m_tallies[kind];
    if (tally.count++ == 0) {
      tally.first = EscapeForLog(wxString(name.c_str(), *wxConvFileName));
      tally.why = why;
    }
    ++m_total;
  }

  // Logs the line for the listing of folder, if it passed over anything or
  // was cut.
  void Log(const wxString& folder, bool cut) const {
    const wxString shown = EscapeForLog(folder);
    // Needs a text of its own, because Kinds() is empty here and the longer sentence would end
    // after its colon.
    if (cut && m_total == 0)
      wxLogMessage(_("The folder <%s> holds more than %zu entries: only the first %zu are read."), shown,
                   size_t(VARNIX_LISTING_MOST), size_t(VARNIX_LISTING_MOST));
    else if (cut)
      wxLogMessage(_("The folder <%s> holds more than %zu entries: only the first %zu are read, and %zu of them "
                     "are passed over: %s."),
                   shown, size_t(VARNIX_LISTING_MOST), size_t(VARNIX_LISTING_MOST), m_total, Kinds());
    else if (m_total > 0)
      wxLogMessage(wxPLURAL("The folder <%s> passes over %zu entry: %s.", "The folder <%s> passes over %zu of its "
                            "entries: %s.", m_total),
                   shown, m_total, Kinds());
  }

private:
  struct Tally {
    // Includes the entry named in first.
    size_t count = 0;
    wxString first;
    wxString why;
  };

  // Each kind passed over: its first entry, how many others and why.
  wxString Kinds() const {
    wxString kinds;
    for (const Tally& tally : m_tallies) {
      // Also keeps the unsigned count - 1 below from wrapping round. Three folders a, b and c read
      // as "<a> and 2 others (...)", a single one as "<a> (...)".
      if (tally.count == 0) continue;
      if (!kinds.empty()) kinds += "; ";
      const size_t others = tally.count - 1;
      kinds += others == 0 ? wxString::Format(_("<%s> (%s)"), tally.first, tally.why)
                           : wxString::Format(wxPLURAL("<%s> and %zu other (%s)", "<%s> and %zu others (%s)", others),
                                              tally.first, others, tally.why);
    }
    return kinds;
  }

  Tally m_tallies[kKinds];
  // The sum of the counts in m_tallies, kept in step by Add.
  size_t m_total = 0;
};

// Why an entry is passed over, as a read tells it, and of what kind.
CPassedOver::Kind KindOfProblem(const TSupportFileRead& problem, wxString* why) {
  // IsListed comes here only with an entry it has refused, so the default case is left to failures
  // of the system, which have an error number to word.
  switch (problem.status) {
    case TSupportFileStatus::ForeignLink:
      *why = wxString::Format(_("<%s> is a symbolic link made by the user %s"),
                              EscapeForLog(wxString::FromUTF8(problem.linkPath)),
                              wxString::FromUTF8(UserName(problem.linkOwner)));
      return CPassedOver::kForeignLink;
    case TSupportFileStatus::LinkWhereOthersWrite:
      *why = wxString::Format(_("<%s> is a symbolic link in a folder that other users may write"),
                              EscapeForLog(wxString::FromUTF8(problem.linkPath)));
      return CPassedOver::kLinkWhereOthersWrite;
    case TSupportFileStatus::NotAFile:
      *why = _("not a regular file");
      return CPassedOver::kNotAFile;
    case TSupportFileStatus::TooLarge:
      *why = wxString::Format(_("it holds %llu bytes, more than such a file ever holds (at most %llu)"), problem.size,
                              static_cast<unsigned long long>(kMaxSupportFileBytes));
      return CPassedOver::kTooLarge;
    default:
      *why = wxString(std::strerror(problem.error));
      return CPassedOver::kUnreadable;
  }
}

// Whether a listing takes one entry of the folder; tallies why it passes
// over one that looks like a file of the listing.
bool IsListed(int folder, const wxString& path, const std::string& name, bool nameMatches, TFolderLinks links,
              CPassedOver* passed) {
  struct stat info;
  // Looked up through the open folder, so a rename of the folder's path meanwhile does not matter.
  // NOFOLLOW describes the link itself, so a link to a folder counts as a link. An entry that is
  // gone since the listing is dropped without a tally.
  if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // Tested before the suffix, so that a subfolder is told whatever its name; files with another
  // suffix are left out silently.
  if (S_ISDIR(info.st_mode)) {
    passed->Add(CPassedOver::kFolder, name, _("not read: only the files directly in the folder are"));
    return false;
  }
  if (!nameMatches) return false;
  if (S_ISLNK(info.st_mode)) {
    if (links == TFolderLinks::Skip) {
      passed->Add(CPassedOver::kLink, name, _("symbolic links are not read here, only files"));
      return false;
    }
    // Followed as a read follows it, and what it leads to checked alike.
    TSupportFileRead problem;
    // The descriptor only shows that the link can be followed to a usable file. It is closed at
    // once, or each listed link would use one up.
    const int fd = twOpenSupportFile(std::string(path.fn_str()), &problem);
    if (fd >= 0) {
      close(fd);
      return true;
    }
    // A link that leads nowhere is passed over without a word.
    if (problem.status != TSupportFileStatus::Missing) {
      wxString why;
      const CPassedOver::Kind kind = KindOfProblem(problem, &why);
      passed->Add(kind, name, why);
    }
    return false;
  }
  TSupportFileRead problem;
  // Filled in by hand, as nothing is opened here, so that KindOfProblem can word it. A regular
  // file without read permission is therefore still listed and fails only when it is loaded.
  problem.size = static_cast<unsigned long long>(info.st_size);
  // The type is tested first, so a pipe or device is never judged by its size. A file of exactly
  // kMaxSupportFileBytes is accepted.
  problem.status = !S_ISREG(info.st_mode) ? TSupportFileStatus::NotAFile
                   : problem.size > kMaxSupportFileBytes ? TSupportFileStatus::TooLarge
                                                         : TSupportFileStatus::Read;
  if (problem.status == TSupportFileStatus::Read) return true;
  wxString why;
  const CPassedOver::Kind kind = KindOfProblem(problem, &why);
  passed->Add(kind, name, why);
  return false;
}

}  // namespace

wxString twSupportFileProblem(const wxString& file, const TSupportFileRead& read) {
  // Any member of the group may choose the names in the shared folders.
  const wxString path = EscapeForLog(file);
  switch (read.status) {
    case TSupportFileStatus::Read:
      return wxString();
    case TSupportFileStatus::NotAFile:
      return wxString::Format(_("The file <%s> is skipped: it is not a regular file."), path);
    case TSupportFileStatus::ForeignLink:
      return wxString::Format(_("The file <%s> is skipped: <%s> is a symbolic link made by the user %s."), path,
                              EscapeForLog(wxString::FromUTF8(read.linkPath)),
                              wxString::FromUTF8(UserName(read.linkOwner)));
    case TSupportFileStatus::LinkWhereOthersWrite:
      return wxString::Format(_("The file <%s> is skipped: <%s> is a symbolic link in a folder that other users "
                                "may write."),
                              path, EscapeForLog(wxString::FromUTF8(read.linkPath)));
    case TSupportFileStatus::TooLarge:
      return wxString::Format(_("The file <%s> is skipped: it holds %llu bytes, more than such a file "
                                "ever holds (at most %llu)."),
                              path, read.size, static_cast<unsigned long long>(kMaxSupportFileBytes));
    // Both are told by the system's error text, below the switch.
    case TSupportFileStatus::Missing:
    case TSupportFileStatus::Unreadable:
      break;
  }
  return wxString::Format(_("Unable to read the file <%s>: %s."), path, wxString(std::strerror(read.error)));
}

void twLogSupportFileProblem(const wxString& path, const TSupportFileRead& read) {
  // The finished text is passed as an argument to "%s", since a percent sign in a file name would
  // otherwise be taken as a format. A status of Read logs nothing.
  if (read.status == TSupportFileStatus::Missing || read.status == TSupportFileStatus::Unreadable)
    wxLogError("%s", twSupportFileProblem(path, read));
  else if (read.status != TSupportFileStatus::Read)
    wxLogMessage("%s", twSupportFileProblem(path, read));
}

bool twLoadSupportFile(const wxString& path, std::string* bytes) {
  TSupportFileRead read = twReadSupportFile(std::string(path.fn_str()));
  // On any other status *bytes keeps what it held.
  if (read.status == TSupportFileStatus::Read) {
    *bytes = std::move(read.bytes);
    return true;
  }
  twLogSupportFileProblem(path, read);
  return false;
}

wxArrayString twListSupportFolder(const wxString& folder, const wxString& suffix, TFolderLinks links) {
  wxArrayString files;
  // O_DIRECTORY makes the open fail for anything but a folder. That failure is not logged, so the
  // caller cannot tell it from a folder without matches.
  const int fd = open(folder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return files;
  const varnix::FolderListing listing = varnix::ListFolder(fd);
  const std::string wanted(suffix.fn_str());
  const wxString prefix = WithSeparator(folder);
  CPassedOver passed;
  for (const std::string& name : listing.names) {
    const wxString path = prefix + wxString(name.c_str(), *wxConvFileName);
    if (IsListed(fd, path, name, EndsWith(name, wanted), links, &passed)) files.Add(path);
  }
  // Not earlier: IsListed looks up each entry through this descriptor.
  close(fd);
  passed.Log(folder, listing.cut);
  // By plain character comparison, so "a10.xml" comes before "a2.xml".
  files.Sort();
  return files;
}
