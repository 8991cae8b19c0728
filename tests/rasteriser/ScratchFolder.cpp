/*
 * Gives a test its own directory tree: the constructor creates it and points HOME and
 * VARNIXRIP_SUPPORT_DIR into it, write puts files there, filesBelow lists a folder's files, and
 * the destructor deletes the tree.
 */
#include "ScratchFolder.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder()
{
    std::string pattern = std::string(VARNIX_TEST_SCRATCH_DIR) + "/rasteriser-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so the pattern has to be a writable buffer; path_
    // takes the finished name afterwards.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a scratch folder under " VARNIX_TEST_SCRATCH_DIR);
    path_ = pattern;
    fs::create_directories(path_ / "home");
    fs::create_directories(path_ / "support");
    setenv("HOME", (path_ / "home").c_str(), 1);
    setenv("VARNIXRIP_SUPPORT_DIR", (path_ / "support").c_str(), 1);
}

ScratchFolder::~ScratchFolder()
{
    // With an error_code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ScratchFolder::write(const std::string& relative, const std::string& content) const
{
    fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file.string();
}

std::vector<std::string> ScratchFolder::filesBelow(const fs::path& folder)
{
    std::vector<std::string> files;
    if (!fs::exists(folder))
        return files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
        if (it->is_symlink() || it->is_regular_file())
            files.push_back(fs::relative(it->path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}
