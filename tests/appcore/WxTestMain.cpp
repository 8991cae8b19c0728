// Runs display-free tests inside an initialised toolkit: console
// application object, pending-event processing, threads, logging from
// worker threads. Every test joins the worker threads it started, so the
// toolkit is torn down normally at the end.
#include <gtest/gtest.h>
#include <wx/init.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  wxInitializer toolkit(argc, argv);
  if (!toolkit.IsOk()) return 1;
  return RUN_ALL_TESTS();
}
