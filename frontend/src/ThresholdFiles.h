// The threshold files of a run's screens, read by the front-end as it opens
// the job (a regular file of at most 4 MiB, without blocking, through no
// link another user made: the rule of the support folder's files) and
// handed to the interpreter as copies in the run's own temporary folder.
// The interpreter never opens a threshold file by its path, so a pipe or a
// planted link put there cannot hold or redirect a run.
#pragma once
#include <string>
#include <vector>

#include "FailureReport.h"
#include "orvogs.h"

namespace orvogs {

class ThresholdFiles {
public:
    // Reads every file the prologue of params opens (none unless the
    // queue's threshold screens replace the job's); params stays the
    // caller's and must outlive this object.
    explicit ThresholdFiles(const rip_params& params);

    // Whether every file was read; otherwise the failure says which and why.
    bool Read() const { return failure_.code == 0; }
    const RunFailure& Failure() const { return failure_; }

    // Writes the copies into folder. False with Failure() filled in when
    // the folder takes them not.
    bool CopyInto(const std::string& folder);

    // The caller's parameters with each ink's threshold file replaced by
    // its copy; valid while this object lives.
    const rip_params& Params() const { return params_; }

private:
    struct File {
        std::string path;   // as the caller named it
        std::string bytes;  // what it holds
        std::string copy;   // its copy for the interpreter
    };

    rip_params params_;
    std::vector<rip_ink> inks_;
    std::vector<File> files_;
    std::vector<size_t> file_of_ink_;  // index into files_
    RunFailure failure_;
};

}  // namespace orvogs
