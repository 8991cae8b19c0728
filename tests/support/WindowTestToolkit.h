// What every test program that opens windows sets up before the toolkit
// starts, in one place so that no such program goes without it: the
// toolkit's own folders (ToolkitHome), and a watch on what GLib and GTK
// log. A critical message of any library, or a warning of GTK, fails the
// test that runs when it is logged (from any thread), as the installed
// program's standard error is held to in the install tests; one logged outside every test fails the program (Result). The
// messages are still printed as GLib prints them.
#pragma once
#include "ToolkitHome.h"

class WindowTestToolkit {
 public:
  WindowTestToolkit();
  WindowTestToolkit(const WindowTestToolkit&) = delete;
  WindowTestToolkit& operator=(const WindowTestToolkit&) = delete;

  // The exit status of the program: that of its tests, or 1 when the
  // toolkit complained while no test ran.
  static int Result(int testsResult);

 private:
  ToolkitHome m_home;
};
