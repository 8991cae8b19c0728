// What the test's own process holds: its open descriptors and the
// processes it started, to show that a call left nothing behind.
#pragma once
#include <vector>

// The descriptors this process holds open.
int OpenDescriptors();

// The processes this process started that have not been reaped (running
// or ended).
std::vector<int> ChildProcesses();
