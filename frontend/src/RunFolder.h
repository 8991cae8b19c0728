// The temporary folder of one interpreter run: made for the run alone,
// entered only by this process's user, emptied and removed afterwards. The
// interpreter takes it in place of the process's temporary folder, so a
// job can neither read nor write nor list the temporary files of anyone
// else, nor leave its own behind.
#pragma once
#include <string>

namespace orvogs {

class RunFolder {
public:
    // Makes "orvogs-XXXXXX" (mode 0700) in the process's temporary folder
    // ($TMPDIR when it names a folder, else /tmp) and holds an exclusive
    // flock on it until it is removed: a folder that nobody holds was left
    // by a run that never ended (a killed program), and the application
    // removes it at its next start. On failure Path() is empty and Error()
    // holds the error number.
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::string& Path() const { return path_; }
    int Error() const { return error_; }

    // The nominal output file of the run inside the folder, written as the
    // interpreter's output-file switch reads it ("%" doubled).
    std::string NominalOutputFile() const;

private:
    std::string path_;
    int error_ = 0;
    int lock_ = -1;  // the folder, held locked
};

}  // namespace orvogs
