// Runs the device tests inside an initialised toolkit (console application
// object, threads, logging from worker threads).
#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  auto* toolkit = new wxInitializer(argc, argv);
  if (!toolkit->IsOk()) return 1;
  const int result = RUN_ALL_TESTS();
  // A detached thread takes its last steps inside the toolkit after it has
  // reported its end; tearing the toolkit down now could pull globals from
  // under it. Leave without the teardown.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(result);
}
