// A spool folder reached without ever following a link. The filter's user
// may write in the spool folder, so it can rename the ripping folder away
// and put a link to any folder of the RIP's user in its place at any time.
// The spool folder and its ".ripping" and ".failed" folders are therefore
// held open as descriptors (the last name never followed), the two inner
// ones checked to be real folders of the RIP's user, and files are moved,
// read and deleted by names relative to those descriptors.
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
  const std::string& Path() const { return m_path; }
  int Fd() const { return m_fd; }

  // Opens ".ripping" (made for the user alone when create is set and it is
  // missing): false with the reason in Why(). An empty ripping folder of
  // another user (left by a run as root, say) is replaced by the user's
  // own, and Replaced() names its owner; a non-empty one is refused with
  // its owner named.
  bool OpenRipping(bool create);
  // The same for ".failed", always made when missing.
  bool OpenFailed();
  int RippingFd() const { return m_ripping; }
  int FailedFd() const { return m_failed; }
  std::string RippingPath() const { return m_path + "/.ripping/"; }
  std::string FailedPath() const { return m_path + "/.failed/"; }
  // The owner of a foreign empty folder the last Open...() replaced; empty
  // when none was.
  const std::string& Replaced() const { return m_replaced; }

private:
  int OpenOwnFolder(const char* name, bool create);
  void Fail(const std::string& why) { m_why = why; }

  std::string m_path;
  int m_fd = -1;
  int m_ripping = -1;
  int m_failed = -1;
  std::string m_why;
  std::string m_replaced;
};

// The visible regular files of the folder open as folderFd, in listing
// order, by their names as stored (bytes): no links, folders, FIFOs or
// sockets, no hidden names (the filter's files in the making, the ripping
// folder).
std::vector<std::string> ListSpooledNames(int folderFd);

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

// The name of a user id ("uid 1234" when it has none).
std::string UserName(uid_t uid);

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
