/*
 * Lets a path through unless stat, which follows links, finds a non-regular file.
 */
#include "JobFileCheck.h"

#include <sys/stat.h>

namespace orvogs {

bool IsOpenableJobFile(const char* job_file) {
    struct stat info;
    if (!job_file || stat(job_file, &info) != 0)
        return true;
    return S_ISREG(info.st_mode);
}

}  // namespace orvogs
