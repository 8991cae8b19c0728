// The queue files of the support folder: the regular files named
// "<queue>.ini" directly in its "Queues" folder, where the application
// writes them. The members of the group of queue editors may also put
// links and folders there. Plain C++ without the toolkit.
#pragma once
#include <string>
#include <vector>

namespace varnix::removal {

// The Queues folder of a support folder (without a trailing "/").
std::string QueuesFolder(const std::string& supportFolder);

// The names of the queue files in the Queues folder, sorted; empty when
// the folder is missing (or reached through a link made by somebody else).
std::vector<std::string> QueueFileNames(const std::string& supportFolder);

// Deletes what the application ever took for a queue: every "*.ini" file
// or link in the Queues folder and in the folders below it (a link itself,
// never what it leads to; no link is followed into a folder; folders
// nested deeper than a bound are not entered), then every folder below it
// left empty. Other files, and the folders that hold them, stay, as does
// the Queues folder itself. What may still hold a queue file, a line each,
// "<path>: <why>", in name order: what could not be removed, folders too
// deep to enter, and the Queues folder itself when it cannot be opened
// safely. Empty when every queue file went (or there is no Queues folder).
std::vector<std::string> RemoveQueueFiles(const std::string& supportFolder);

}  // namespace varnix::removal
