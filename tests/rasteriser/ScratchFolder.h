// A private temporary folder for one test, removed afterwards. HOME and the
// support folder point into it while it lives, so that tests run in
// parallel without touching anything of the user's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return (path_ / relative).string(); }

    // Writes a file below the folder (creating its folders) and returns its path.
    std::string write(const std::string& relative, const std::string& content) const;
    // Every regular file and symbolic link below a folder, relative to it, sorted.
    static std::vector<std::string> filesBelow(const std::filesystem::path& folder);

private:
    std::filesystem::path path_;
};
