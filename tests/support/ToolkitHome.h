// The user's folders as the toolkit (GLib, GTK) sees them, for the whole
// run of a test program that opens windows. GLib looks HOME and the XDG
// folders up once and writes into them whenever it likes (its settings, the
// recently used files of a file dialog), also after the HOME of the test
// that looked first has gone, and into the real home folder of whoever runs
// the tests when nothing else was set. Made before the toolkit starts, it
// points HOME and the XDG folders into a scratch folder of the program's
// own, sets them back when it goes, and the folder goes with it; a test's
// own HOME changes HOME only, so the toolkit keeps these.
#pragma once
#include <string>
#include <vector>

#include "ScratchFolder.h"

class ToolkitHome {
 public:
  ToolkitHome();
  ~ToolkitHome();
  ToolkitHome(const ToolkitHome&) = delete;
  ToolkitHome& operator=(const ToolkitHome&) = delete;

 private:
  struct Saved {
    const char* name;
    bool had;
    std::string value;
  };
  ScratchFolder m_folder{"toolkit"};
  std::vector<Saved> m_saved;
};
