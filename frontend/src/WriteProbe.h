// Whether a folder can take data now: asked after a run has failed, while
// its folders still stand, to tell a job that is at fault from a disk that
// is full or a folder that may not be written (whose job the caller keeps
// to be run again).
#pragma once
#include <string>

namespace orvogs {

// Writes one block of the file system into a file of the folder that has
// no name (it goes when it is closed) and forces it onto the disk: the
// system's reason why that failed ("No space left on device", "Permission
// denied", ...), or empty when it could be written.
std::string WhyFolderTakesNoData(const std::string& folder);

}  // namespace orvogs
