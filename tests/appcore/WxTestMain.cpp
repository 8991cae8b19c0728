// Runs the tests inside an initialised toolkit without a display: console
// application object, pending-event processing, threads.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  auto* toolkit = new wxInitializer(argc, argv);
  if (!toolkit->IsOk()) return 1;
  const int result = RUN_ALL_TESTS();
  // A detached worker thread takes its last steps inside the toolkit after
  // it has reported its end (pthread exit, thread-key clean-up); tearing the
  // toolkit down right then can pull its globals from under that thread.
  // The tests are over: leave without the teardown.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(result);
}
