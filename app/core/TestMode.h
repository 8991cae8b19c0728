// The bits of the setting "/DEBUG/TestMode".
#pragma once

enum TestModeFlag {
  TEST_MODE_ALL = 0x01,              // every bit below
  TEST_MODE_PRINT_TRACE = 0x04,      // print step texts, retry limits from settings
  TEST_MODE_IPC_TRACE = 0x10,        // poked IPC command lines are logged
  TEST_MODE_IDENTITY_TRACE = 0x40,   // device identity changes traced
  TEST_MODE_SCAN_TRACE = 0x100,      // status thread traces, USB trace level 1
  TEST_MODE_SCAN_TRACE2 = 0x200,     // status thread traces, USB trace level 2
  TEST_MODE_PRINT_USB = 0x400,       // print thread traces, USB trace level 1
  TEST_MODE_PRINT_USB2 = 0x800,      // print thread USB trace level 2
};
