// How many threads render the bands of a page: one for each processor core
// that the process may run on, at most 4, or fewer when the environment
// variable VARNIXRIP_RENDERING_THREADS names a smaller number.
#pragma once

namespace orvogs {

// The value of the interpreter's NumRenderingThreads for that many cores
// and that setting (null when not set; a text that is not a number of 0 or
// more is ignored). 0 renders on the interpreter's own thread, as one core
// (or a setting of 0 or 1) asks.
int RenderingThreads(int cores, const char* setting);

// The same for this process: the cores it may run on and its environment.
int RenderingThreadsOfThisProcess();

}  // namespace orvogs
