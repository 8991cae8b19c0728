// The queue files of the support folder: the regular files named
// "<queue>.ini" directly in its "Queues" folder, where the application
// writes them. Links, folders and other files there are not the RIP's
// queues and are left alone. Plain C++ without the toolkit.
#pragma once
#include <string>
#include <vector>

namespace varnix::removal {

// The Queues folder of a support folder (ending in "/").
std::string QueuesFolder(const std::string& supportFolder);

// The names of the queue files in the Queues folder, sorted; empty when
// the folder is missing (or reached through a link made by somebody else).
std::vector<std::string> QueueFileNames(const std::string& supportFolder);

// Deletes every queue file. The names of those that stay.
std::vector<std::string> RemoveQueueFiles(const std::string& supportFolder);

}  // namespace varnix::removal
