// The temporary folders of interpreter runs: where they are made, how a
// run makes, holds and removes its own, and how a start-up removes those
// that runs of a killed program left. One rule for libOrvoGS, which makes
// them, and the application, which clears them.
//
// A run's folder is "orvogs-XXXXXX" (mode 0700) in the place below. A run
// holds an exclusive flock on its folder from the moment it carries that
// name until it is gone, and the folder is removed only by whoever holds
// that lock: a run never loses its folder to a start-up of another
// program of the same user, however the two meet.
#pragma once
#include <string>
#include <vector>

namespace orvogs {

// Where runs make their folders: $TMPDIR when it names a folder by an
// absolute path, else /tmp.
std::string RunTempFolderPlace();

// The temporary folder of one run, made in RunTempFolderPlace() and held
// locked for the run alone, removed with what it holds (never following a
// link: nofollow_remove_tree) when the object goes.
class RunTempFolder {
public:
    // On failure Path() is empty and Error() holds the error number.
    RunTempFolder();
    ~RunTempFolder();
    RunTempFolder(const RunTempFolder&) = delete;
    RunTempFolder& operator=(const RunTempFolder&) = delete;

    const std::string& Path() const { return path_; }
    int Error() const { return error_; }

    // The nominal output file of the run inside the folder, written as the
    // interpreter's output-file switch reads it ("%" doubled).
    std::string NominalOutputFile() const;

private:
    bool MakeOnce(const std::string& place);

    std::string path_;
    std::string place_;  // the folder it lies in
    std::string name_;   // its name there
    int error_ = 0;
    int lock_ = -1;  // the folder, held locked
};

// Removes the run folders in place (and folders a run was making, ".orvogs-
// XXXXXX") that belong to the process's user and that no run holds, each
// while holding its lock, without following any link. Links, other users'
// folders and other names stay; the place is listed as far as one listing
// looks (VARNIX_LISTING_MOST entries).
// Returns the paths removed.
std::vector<std::string> RemoveStaleRunTempFolders(const std::string& place);

}  // namespace orvogs
