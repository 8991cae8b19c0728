// Following the symbolic links at the end of a path by the one rule of the
// system (nofollow_may_follow_link): a link is followed only when the
// process's user or root made it and it lies in a folder that one of them
// owns and that no group or other user may write. Every read of a file that
// others may have left (SupportFileRead.h) and every atomic save
// (AtomicFile.h) goes through here: a read never follows anybody else's
// link, and a save never writes through a link in a folder that others may
// write (it replaces the link itself).
#pragma once
#include <sys/types.h>

#include <string>

// Links leading to links: as many as the system itself follows on a path.
// One more is refused (ELOOP), as the system refuses it.
constexpr int kMostLinksFollowed = 40;

struct TLinkEnd {
  enum class Stop {
    End,        // path: no link lies there (or nothing at all)
    Untrusted,  // path: a link that the rule does not follow
    TooMany,    // more than kMostLinksFollowed links (error ELOOP)
    Failed,     // a folder on the way could not be looked at (error says why)
  };
  Stop stop = Stop::Failed;
  std::string path;
  int error = 0;
  // For Untrusted: who made the link, and whether it lies in a folder that
  // others may write (else another user made it).
  uid_t linkOwner = 0;
  bool othersWriteItsFolder = false;
};

// Follows the links at the end of path hop by hop as far as the rule
// allows. Each link is looked at through a descriptor of its own and of its
// folder, and its text read through the same descriptor: a link put in its
// place meanwhile is never taken for the one that was judged. The folders
// on the way to each link are the system's to resolve.
TLinkEnd twFollowTrustedLinks(const std::string& path);
