// A spool folder reached without ever following a link. The filter's user
// may write in the spool folder, so it can rename the ripping folder away
// and put a link to any folder of the RIP's user in its place at any time.
// The spool folder and its ".ripping" and ".failed" folders are therefore
// held open as descriptors (the last name never followed), ".ripping"
// checked to be a real folder of the RIP's user alone, ".failed" one that
// the spool folder's group shares, and files are moved, read and deleted
// by names relative to those descriptors.
#pragma once
#include <sys/stat.h>

#include <string>
#include <vector>

class CSpoolFolder {
public:
  // Opens the spool folder; IsOpen() and Why() tell whether it can be used.
  explicit CSpoolFolder(const std::string& path);
  // Whether the user may take files out of the folder (read and write in
  // it); false with the reason in Why().
  bool CheckWritable();
  ~CSpoolFolder();
  CSpoolFolder(const CSpoolFolder&) = delete;
  CSpoolFolder& operator=(const CSpoolFolder&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  // Why the last step failed, as a sentence part for a log line.
  const std::string& Why() const { return m_why; }
  // Whether the last step failed for want of something this process
  // lacks (descriptors, memory), which says nothing about the folder.
  bool FailedForLackOfResources() const { return m_lackedResources; }
  const std::string& Path() const { return m_path; }
  int Fd() const { return m_fd; }

  // Opens ".ripping" (made for the user alone when create is set and it is
  // missing): false with the reason in Why(). An empty ripping folder of
  // another user (left by a run as root, say) is replaced by the user's
  // own, and Replaced() names its owner; a non-empty one is refused with
  // its owner named.
  bool OpenRipping(bool create);
  // Opens ".failed", made when missing. Every member of the spool folder's
  // group may recover a job from it, as from the spool folder: it gets that
  // group and mode 2770 (0700 when the user may not give it the group). One
  // that another user made is taken when it is such a folder; an empty one
  // that is not gives way to the user's own, a non-empty one is refused.
  bool OpenFailed();
  int RippingFd() const { return m_ripping; }
  int FailedFd() const { return m_failed; }
  std::string RippingPath() const { return m_path + "/.ripping/"; }
  std::string FailedPath() const { return m_path + "/.failed/"; }
  // The owner of a foreign empty folder the last Open...() replaced; empty
  // when none was.
  const std::string& Replaced() const { return m_replaced; }

private:
  // Opens ".ripping" (shared false) or ".failed" (shared true).
  int OpenOwnFolder(const char* name, bool create, bool shared);
  // Gives the user's own folder, open as fd, the rights it must have.
  bool SetOwnFolderRights(int fd, const struct stat& info, bool shared);
  // Whether another member's folder, open as fd, is shared as ".failed"
  // must be.
  bool IsSharedWithUs(int fd, const struct stat& info) const;
  // Removes another user's folder when it is empty (false with the reason
  // otherwise), noting its owner in Replaced().
  bool RemoveForeignFolder(const char* name, const struct stat& info);
  void Fail(const std::string& why, int error = 0);

  std::string m_path;
  int m_fd = -1;
  int m_ripping = -1;
  int m_failed = -1;
  std::string m_why;
  bool m_lackedResources = false;
  std::string m_replaced;
};

// Whether an error number says that the process lacks descriptors or
// memory, not that something is wrong with what it tried to open.
bool IsLackOfResources(int error);

// The right to take the jobs of a spool folder: one RIP at a time, whoever's
// it is, so that two members of the group never fight over the folder. It
// is an exclusive flock on the spool folder itself, which every member may
// open; the system frees it when the RIP ends in any way (quit, crash,
// kill), so nothing is left to clear.
class CSpoolLock {
public:
  CSpoolLock() = default;
  ~CSpoolLock() { Release(); }
  CSpoolLock(const CSpoolLock&) = delete;
  CSpoolLock& operator=(const CSpoolLock&) = delete;

  enum class Taking { kTaken, kHeldElsewhere, kFailed };
  // Takes the lock of the open folder unless another descriptor (another
  // RIP, or another printer of this one) holds it (kHeldElsewhere). On a
  // file system without locks it counts as taken. kFailed when the lock
  // could not be asked for, with the error number in Error() (descriptors
  // used up by a job: "Too many open files").
  Taking Take(const CSpoolFolder& folder);
  int Error() const { return m_error; }
  // Whether the lock is held on this very folder, not on one that has since
  // been put in its place.
  bool Holds(const CSpoolFolder& folder) const;
  void Release();

  // Who holds the lock of the folder, as the end of a sentence: "the RIP of
  // the user NAME", "another printer of this RIP" or "another RIP".
  static std::string Holder(const CSpoolFolder& folder);

private:
  int m_fd = -1;
  int m_error = 0;
  dev_t m_device = 0;
  ino_t m_inode = 0;
};

// The process that holds a flock on the file, as the kernel lists it in
// /proc/locks ("1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"); 0 when
// none is listed. Requests still waiting ("->") hold nothing.
pid_t FlockHolder(dev_t device, ino_t inode);

// The visible regular files of the folder open as folderFd, in listing
// order, by their names as stored (bytes): no links, folders, FIFOs or
// sockets, no hidden names (the filter's files in the making, the ripping
// folder). Every member of the group may put entries into a spool folder:
// only as many are looked at as one listing looks at (VARNIX_LISTING_MOST),
// and *cut (may be null) tells whether the folder held more.
std::vector<std::string> ListSpooledNames(int folderFd, bool* cut = nullptr);

// Whether two looks at a spooled file show it the same: the same file
// (device and inode), its size and the time its contents last changed.
bool LooksTheSame(const struct stat& a, const struct stat& b);

// A file name that is valid UTF-8: the name itself when it is, else each
// byte that is not part of a valid sequence becomes "_".
std::string ValidUtf8Name(const std::string& name);

// Moves the file from (in the folder open as fromFd) into the folder open
// as toFd under name or, when that is taken, the first free of
// "<stem>_1_<extension>", "<stem>_2_<extension>" ..., never replacing a
// file. The name it got; empty when it could not be moved, with the
// reason's error number in error.
std::string MoveUnderFreeNameAt(int fromFd, const std::string& from, int toFd,
                                const std::string& name, int* error = nullptr);

// A spooled file given by its path in a ripping folder, "<spool>/.ripping/<name>".
struct RippingFileName {
  std::string spool;  // the spool folder
  std::string name;   // the file's name in the ripping folder
  bool valid = false; // false: the path names no file of a ripping folder
};
RippingFileName SplitRippingFile(const std::string& path);

// Why the spool folder or, when that is open, its ripping folder cannot be
// used: "the folder <...> cannot be used: <reason>".
std::string FolderProblem(const CSpoolFolder& spool);

// The path through which the interpreter reads a job's input. For a file of
// a ripping folder it is "/proc/self/fd/<n>/<name>", n a descriptor of that
// ripping folder reached as CSpoolFolder does and held while this object
// lives: a link that the filter's user puts in place of the ripping folder
// meanwhile cannot lead the read into another folder. Any other path is
// read as it is.
class CSpooledInput {
public:
  explicit CSpooledInput(const std::string& path);
  CSpooledInput(const CSpooledInput&) = delete;
  CSpooledInput& operator=(const CSpooledInput&) = delete;

  // False when the ripping folder cannot be used; Why() says why.
  bool IsUsable() const { return !m_readPath.empty(); }
  const std::string& ReadPath() const { return m_readPath; }
  const std::string& Why() const { return m_why; }

private:
  CSpoolFolder m_folder;
  std::string m_readPath;
  std::string m_why;
};
