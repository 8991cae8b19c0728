// Whether a window shows what it holds: every shown control lies where the
// user can see it (inside its parent's client area, or inside the area a
// scrolled window scrolls over), every static box holds its contents, every
// field and choice is wide enough for the longest text it shows, measured
// with its own font, and every grid cell editor stays inside its cell.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <wx/string.h>
#include <wx/window.h>

class wxGrid;
class wxSizer;

namespace layouttest {

class ControlsInView {
 public:
  // where names the window and its state in the failure lines.
  ControlsInView(wxWindow* top, const std::string& where);

  // Longest texts a control (by id) shows beside its items and its value.
  void AddLongestTexts(int id, std::vector<wxString> texts);
  // Controls whose text is a path: they take the width they get and may
  // scroll their text.
  void IgnoreWidthOf(int id);

  // Runs every check over the shown part of the window tree.
  void CheckAll();
  // Shows each cell editor of the first row of the grid and compares it with
  // its cell; checks that each column holds its widest text.
  void CheckGrid(wxGrid* grid);

  const std::vector<std::string>& Failures() const { return m_failures; }
  // The shown controls that were checked.
  size_t CheckedControls() const { return m_checked; }

 private:
  void CheckInView(wxWindow* control);
  void CheckWidth(wxWindow* control);
  void CheckBoxesHoldTheirItems(wxSizer* sizer);
  void Fail(wxWindow* control, const std::string& what);

  wxWindow* m_top;
  std::string m_where;
  std::map<int, std::vector<wxString>> m_longest;
  std::vector<int> m_ignoredWidths;
  std::vector<std::string> m_failures;
  size_t m_checked = 0;
};

// The shown controls below a window, not descending into composite controls
// (grids, list controls) nor into hidden windows.
std::vector<wxWindow*> ShownControls(wxWindow* top);

// A description of a control for failure lines: class, id and label.
std::string Describe(wxWindow* control);

// Saves what the window shows on screen as a PNG file, when the
// environment names a folder for pictures (VARNIX_LAYOUT_PICTURES).
void SavePicture(wxWindow* window, const std::string& name);

}  // namespace layouttest
