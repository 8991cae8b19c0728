#include "DialogGeometry.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/window.h>

namespace {

// The strip along the top of a window by which it is dragged.
constexpr int kTitleBarHeight = 30;
// How much of that strip must be on a display.
constexpr int kGrabbableWidth = 40;

}  // namespace

bool twIsOnSomeDisplay(const wxRect& rect) {
  const wxRect titleBar(rect.x, rect.y, rect.width, std::min(rect.height, kTitleBarHeight));
  for (unsigned i = 0; i < wxDisplay::GetCount(); ++i) {
    const wxRect visible = titleBar.Intersect(wxDisplay(i).GetClientArea());
    if (!visible.IsEmpty() && visible.width >= std::min(kGrabbableWidth, rect.width)) return true;
  }
  return false;
}

void twApplyStoredGeometry(wxWindow* window, const wxRect& stored) {
  window->SetSize(stored.GetSize());
  if (twIsOnSomeDisplay(stored)) {
    window->Move(stored.GetPosition());
    return;
  }
  wxWindow* parent = window->GetParent();
  int display = parent ? wxDisplay::GetFromWindow(parent) : wxNOT_FOUND;
  if (display == wxNOT_FOUND) display = 0;
  const wxRect area = wxDisplay(unsigned(display)).GetClientArea();
  const wxSize size(std::min(stored.width, area.width), std::min(stored.height, area.height));
  window->SetSize(size);
  window->Move(area.x + (area.width - size.x) / 2, area.y + (area.height - size.y) / 2);
}
