/*
 * Walks the links at the end of a path one at a time, judging each with its folder before its
 * target becomes the next path to look at. The walk ends at something that is not a link, at a
 * name that does not exist, or at a refusal or error, and the result carries the path reached.
 */
#include "TrustedLinks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "PathNames.h"
#include "nofollowpath.h"

namespace {

using varnix::Descriptor;

TLinkEnd Ended(TLinkEnd::Stop stop, const std::string& path, int error = 0) {
  TLinkEnd end;
  end.stop = stop;
  end.path = path;
  end.error = error;
  return end;
}

// The text of the link open (O_PATH) as link; empty when it cannot be read.
std::string LinkText(int link) {
  // A result that fills the buffer may have been cut short, so it counts as unreadable. The text
  // comes without a NUL, hence the explicit length.
  std::vector<char> text(PATH_MAX + 1);
  const ssize_t length = readlinkat(link, "", text.data(), text.size());
  if (length <= 0 || size_t(length) >= text.size()) return std::string();
  return std::string(text.data(), size_t(length));
}

}  // namespace

TLinkEnd twFollowTrustedLinks(const std::string& path) {
  std::string current = path;
  for (int links = 0;; ++links) {
    const std::string name = NameOf(current);
    // An empty path or one ending in "/" has no last part to examine.
    if (name.empty()) return Ended(TLinkEnd::Stop::End, current);
    const Descriptor folder(open(FolderOf(current).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat folderInfo;
    if (folder.Get() < 0 || fstat(folder.Get(), &folderInfo) != 0) return Ended(TLinkEnd::Stop::Failed, current, errno);
    const Descriptor entry(openat(folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat entryInfo;
    if (entry.Get() < 0) {
      // Nothing there: a read finds it missing, a save makes it.
      if (errno == ENOENT) return Ended(TLinkEnd::Stop::End, current);
      return Ended(TLinkEnd::Stop::Failed, current, errno);
    }
    if (fstat(entry.Get(), &entryInfo) != 0) return Ended(TLinkEnd::Stop::Failed, current, errno);
    if (!S_ISLNK(entryInfo.st_mode)) return Ended(TLinkEnd::Stop::End, current);
    if (!nofollow_may_follow_link(&folderInfo, &entryInfo)) {
      TLinkEnd end = Ended(TLinkEnd::Stop::Untrusted, current);
      end.linkOwner = entryInfo.st_uid;
      // The rule has already refused this link, so if its maker is root or the user, the folder
      // must be the reason.
      end.othersWriteItsFolder = entryInfo.st_uid == 0 || entryInfo.st_uid == geteuid();
      return end;
    }
    // Forty links have been followed by now, so the forty-first is refused.
    if (links == kMostLinksFollowed) return Ended(TLinkEnd::Stop::TooMany, current, ELOOP);
    const std::string target = LinkText(entry.Get());
    if (target.empty()) return Ended(TLinkEnd::Stop::Failed, current, EINVAL);
    // A relative target counts from the link's own folder: /a/b pointing to c leads to /a/c.
    current = target[0] == '/' ? target : FolderOf(current) + "/" + target;
  }
}
