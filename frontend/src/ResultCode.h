// The front-end's result from the interpreter's codes.
#pragma once

namespace orvogs {

// Interpreter codes the mapping knows (Ghostscript's error numbers).
constexpr int kInterpreterFatal = -100;
constexpr int kInterpreterQuit = -101;
constexpr int kInterpreterInfo = -110;

// The code of a run from its initialisation and exit codes: the exit code
// counts only when the initialisation succeeded or quit.
int RunOutcome(int init_code, int exit_code);

// 0 for success (quit and info included), 1 for a fatal interpreter
// error, any other code unchanged.
int MapResult(int outcome);

}  // namespace orvogs
