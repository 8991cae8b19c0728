// One interpreter run of a job, from instance creation to deletion.
#pragma once
#include <string>

#include "ArgumentVector.h"
#include "orvogs.h"

namespace orvogs {

// Creates an interpreter instance, connects its streams and polling to the
// current callback tables, gives it temp_folder as its only temporary
// folder, lets it read the queue's threshold files, runs the argument
// vector, exits and deletes the instance. Returns the run's outcome before
// mapping (see ResultCode.h). An instance is never initialised twice, so
// each job gets its own.
int RunInterpreter(ArgumentVector& arguments, const rip_params& params,
                   process_callbacks* callbacks, const std::string& temp_folder);

}  // namespace orvogs
