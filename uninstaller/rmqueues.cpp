// rmqueues <its own path>
//
// Removes the queues: the queue files in the support folder's "Queues"
// folder, which the users of the group of queue editors may write, so the
// uninstaller starts it as root (through pkexec). The folder itself belongs
// to the installed program and stays. The argument is not used.
//
// Exit status: 0 when no queue file is left, 1 otherwise.
#include "QueueFiles.h"
#include "SupportFolder.h"

int main() {
  return varnix::removal::RemoveQueueFiles(varnix::SupportFolder()).empty() ? 0 : 1;
}
