// rmqueues <its own path>
//
// Removes the queues: the queue files in the support folder's "Queues"
// folder, which the users of the group of queue editors may write, so the
// uninstaller starts it as root (through pkexec). What the application
// ever took for a queue goes, also from the folders that members made
// below it; links are removed themselves, never followed. The folder
// itself belongs to the installed program and stays. The argument is not
// used.
//
// Other files stay. Whatever may still hold a queue file (what could not be
// removed, a folder too deep to enter, a Queues folder that is a link) is
// named on standard error with the reason, a line each ("rmqueues: <path>:
// <why>", escaped by varnix_escape_text of utf8.h, so that a
// member's folder name can neither add a line of its own nor clear the
// screen of the root terminal that runs this).
// Exit status: 0 when no queue file is left, 1 otherwise.
#include <cstdio>

#include "QueueFiles.h"
#include "SupportFolder.h"
#include "utf8.h"

namespace {
// A folder that a member filled to make the list long is named no further.
constexpr size_t kLinesWritten = 100;
}  // namespace

int main() {
  const std::vector<std::string> left = varnix::removal::RemoveQueueFiles(varnix::SupportFolder());
  for (size_t i = 0; i < left.size() && i < kLinesWritten; ++i)
    std::fprintf(stderr, "rmqueues: %s\n", varnix::EscapeText(left[i]).c_str());
  if (left.size() > kLinesWritten)
    std::fprintf(stderr, "rmqueues: ... and %zu more left in the queue folder\n", left.size() - kLinesWritten);
  return left.empty() ? 0 : 1;
}
