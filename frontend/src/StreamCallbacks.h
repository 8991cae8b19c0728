// The routines the interpreter calls for its standard streams and polling,
// connected to the caller's callback tables of the current run.
#pragma once
#include "orvogs.h"

namespace orvogs {

// The caller's tables for the run about to start (either may be null).
// SetProcessCallbacks is called on the thread that runs the interpreter.
void SetStdioCallbacks(stdio_callbacks* stdio);
void SetProcessCallbacks(process_callbacks* callbacks);

// Drops unfinished lines of an earlier run.
void ClearLineBuffers();

// Installed with gsapi_set_stdio and gsapi_set_poll. Each output routine
// takes the whole chunk and returns its length. The interpreter also polls
// from its rendering threads; poll_fn asks the caller's check_interrupts
// only on the thread that runs the interpreter (the caller's); once that
// asked to stop, every thread is answered "stop", so the rendering threads
// leave their bands too. From then on the interpreter's output (its report
// of the interrupt) is not passed on; nor is it once a device has refused
// the job's page (the report of the error the refusal raised), though
// markers still are.
int gsdll_stdin(void* handle, char* buffer, int length);
int gsdll_stdout(void* handle, const char* data, int length);
int gsdll_stderr(void* handle, const char* data, int length);
int poll_fn(void* handle);

}  // namespace orvogs
