// What a job file must be before the interpreter opens it.
#pragma once

namespace orvogs {

// False when job_file names something other than a regular file (a folder,
// a FIFO, a device, a socket, or a link to one of them): opening a FIFO
// would block the run where no stop reaches it. Asked without opening
// anything. A path that names nothing passes: the interpreter reports it.
bool IsOpenableJobFile(const char* job_file);

}  // namespace orvogs
