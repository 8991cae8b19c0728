#include "ControlsInView.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/grid.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/treectrl.h>

#include "GuiTestSupport.h"

namespace layouttest {

namespace {

// Thinner scroll bars are not seen.
constexpr int kLeastScrollBar = 6;
// What a static box's frame line takes.
constexpr int kFrameLine = 2;

// Where a window lies on the screen, from its place in its parent: the
// toolkit's own screen position of a static box that holds controls is the
// origin of its inside, below the label.
wxRect ScreenRect(wxWindow* window) {
  if (dynamic_cast<wxStaticBox*>(window) && window->GetParent())
    return wxRect(window->GetParent()->ClientToScreen(window->GetPosition()), window->GetSize());
  // The toolkit's screen position of a window with a simple border is the
  // inside of the border line.
  const int border = !window->IsTopLevel() && window->GetBorder() == wxBORDER_SIMPLE ? 1 : 0;
  return wxRect(window->GetScreenPosition() - wxPoint(border, border), window->GetSize());
}

wxRect ClientScreenRect(wxWindow* window) {
  return wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize());
}

// The inside of a static box: within its frame line on the left, the right
// and the bottom (its label is at the top).
wxRect InsideFrame(wxStaticBox* box) {
  wxRect inside = ScreenRect(box);
  inside.x += kFrameLine;
  inside.width -= 2 * kFrameLine;
  inside.height -= kFrameLine;
  return inside;
}

std::string Text(const wxRect& rect) {
  std::ostringstream text;
  text << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height;
  return text.str();
}

// Windows whose children are parts of one control, not controls of their own.
bool IsComposite(wxWindow* window) {
  return dynamic_cast<wxGrid*>(window) || dynamic_cast<wxListCtrl*>(window) ||
         dynamic_cast<wxTreeCtrl*>(window) || dynamic_cast<wxSpinCtrl*>(window) ||
         dynamic_cast<wxSpinCtrlDouble*>(window) || dynamic_cast<wxComboBox*>(window);
}

// Windows that only hold other windows.
bool IsContainer(wxWindow* window) {
  if (IsComposite(window)) return false;
  return window->IsTopLevel() || dynamic_cast<wxPanel*>(window) ||
         dynamic_cast<wxScrolledWindow*>(window) || dynamic_cast<wxSplitterWindow*>(window) ||
         dynamic_cast<wxBookCtrlBase*>(window);
}

// Controls that show a value the user reads or types, and so need room.
bool TakesInput(wxWindow* window) {
  return !dynamic_cast<wxStaticText*>(window) && !dynamic_cast<wxStaticBitmap*>(window) &&
         !dynamic_cast<wxStaticLine*>(window) && !dynamic_cast<wxStaticBox*>(window);
}

void CollectShown(wxWindow* window, std::vector<wxWindow*>* controls) {
  for (wxWindow* child : window->GetChildren()) {
    if (child->IsTopLevel() || !child->IsShown()) continue;
    if (IsContainer(child) && !child->GetChildren().empty()) {
      CollectShown(child, controls);
      // Splitters and notebooks are seen by their frames too.
      if (!dynamic_cast<wxPanel*>(child) && !dynamic_cast<wxScrolledWindow*>(child))
        controls->push_back(child);
    } else if (child->IsShownOnScreen()) {
      controls->push_back(child);
    }
  }
}

// The area of the screen over which a window shows its children: its client
// area, or in a scrolled window the whole area it scrolls over in each
// direction it can scroll.
wxRect ChildArea(wxWindow* window, std::string* unreachable) {
  // A frame's tool and status bars lie outside its client area, on the frame.
  if (window->IsTopLevel()) return ScreenRect(window);
  wxRect area = ClientScreenRect(window);
  auto* scrolled = dynamic_cast<wxScrollHelperBase*>(window);
  if (!scrolled || scrolled->GetTargetWindow() != window) return area;
  int unitX = 0, unitY = 0;
  scrolled->GetScrollPixelsPerUnit(&unitX, &unitY);
  const wxSize client = window->GetClientSize();
  const wxSize virt = window->GetVirtualSize();
  const wxPoint origin = window->ClientToScreen(scrolled->CalcScrolledPosition(wxPoint(0, 0)));
  const struct {
    int unit, clientLength, virtualLength, orient;
    const char* name;
  } axes[] = {{unitX, client.x, virt.x, wxHORIZONTAL, "horizontally"},
              {unitY, client.y, virt.y, wxVERTICAL, "vertically"}};
  for (const auto& axis : axes) {
    if (axis.virtualLength <= axis.clientLength) continue;
    const bool canScroll = axis.unit > 0 && window->GetScrollRange(axis.orient) > 0;
    if (!canScroll) {
      *unreachable += std::string(" cannot scroll ") + axis.name;
      continue;
    }
    // A scroll bar the user sees takes room beside the client area; an
    // overlay bar shows only while the pointer moves and tells nothing.
    const wxSize frame = window->GetSize() - client;
    if ((axis.orient == wxHORIZONTAL ? frame.y : frame.x) < kLeastScrollBar) {
      *unreachable += std::string(" scrolls ") + axis.name + " without a visible scroll bar";
      continue;
    }
    if (axis.orient == wxHORIZONTAL) {
      area.x = origin.x;
      area.width = axis.virtualLength;
    } else {
      area.y = origin.y;
      area.height = axis.virtualLength;
    }
  }
  return area;
}

std::vector<wxString> ItemsOf(const wxItemContainerImmutable& items) {
  std::vector<wxString> texts;
  for (unsigned i = 0; i < items.GetCount(); ++i) texts.push_back(items.GetString(i));
  return texts;
}

// The texts a cell shows: its value and, for a cell chosen from a list, the
// list's values (not its commands, which end in "...").
std::vector<wxString> CellTexts(wxGrid* grid, int row, int col) {
  std::vector<wxString> texts = {grid->GetCellValue(row, col)};
  wxGridCellEditor* editor = grid->GetCellEditor(row, col);
  const bool listed = dynamic_cast<wxGridCellChoiceEditor*>(editor) != nullptr;
  editor->DecRef();
  if (!listed || !grid->GetTable()) return texts;
  const wxString typeName = grid->GetTable()->GetTypeName(row, col);
  for (const wxString& item : wxSplit(typeName.AfterFirst(':'), ',', 0))
    if (!item.EndsWith("...")) texts.push_back(item);
  return texts;
}

}  // namespace

std::vector<wxWindow*> ShownControls(wxWindow* top) {
  std::vector<wxWindow*> controls;
  CollectShown(top, &controls);
  return controls;
}

std::string Describe(wxWindow* control) {
  std::ostringstream text;
  text << control->GetClassInfo()->GetClassName() << " " << control->GetId();
  const wxString label = control->GetLabel();
  if (!label.empty()) text << " \"" << label.Left(40).utf8_str() << "\"";
  return text.str();
}

ControlsInView::ControlsInView(wxWindow* top, const std::string& where)
    : m_top(top), m_where(where) {}

void ControlsInView::AddLongestTexts(int id, std::vector<wxString> texts) {
  auto& known = m_longest[id];
  known.insert(known.end(), texts.begin(), texts.end());
}

void ControlsInView::IgnoreWidthOf(int id) { m_ignoredWidths.push_back(id); }

void ControlsInView::Fail(wxWindow* control, const std::string& what) {
  const std::string line = m_where + ": " + Describe(control) + " " + what;
  if (std::find(m_failures.begin(), m_failures.end(), line) == m_failures.end())
    m_failures.push_back(line);
}

void ControlsInView::CheckAll() {
  guitest::Yield();
  for (wxWindow* control : ShownControls(m_top)) {
    ++m_checked;
    CheckInView(control);
    CheckWidth(control);
  }
  CheckBoxesHoldTheirItems(m_top->GetSizer());
  for (wxWindow* window : ShownControls(m_top))
    if (dynamic_cast<wxScrolledWindow*>(window) || dynamic_cast<wxPanel*>(window))
      CheckBoxesHoldTheirItems(window->GetSizer());
  // Containers below the top hold sizers of their own.
  std::vector<wxWindow*> pending(m_top->GetChildren().begin(), m_top->GetChildren().end());
  while (!pending.empty()) {
    wxWindow* window = pending.back();
    pending.pop_back();
    if (!window->IsShownOnScreen() || !IsContainer(window) || window->IsTopLevel()) continue;
    CheckBoxesHoldTheirItems(window->GetSizer());
    pending.insert(pending.end(), window->GetChildren().begin(), window->GetChildren().end());
  }
}

void ControlsInView::CheckInView(wxWindow* control) {
  const wxSize size = control->GetSize();
  if (TakesInput(control) && (size.x < 4 || size.y < 4)) {
    Fail(control, "has no room: " + Text(ScreenRect(control)));
    return;
  }
  wxRect rect = ScreenRect(control);
  wxWindow* inner = control;
  for (wxWindow* parent = control->GetParent(); parent; parent = parent->GetParent()) {
    std::string unreachable;
    const wxRect area = ChildArea(parent, &unreachable);
    if (!area.Contains(rect)) {
      std::string what = "lies outside the visible area";
      if (inner != control) what += " (with " + Describe(inner) + ")";
      Fail(control, what + " of " + Describe(parent) + ": " + Text(rect) + " not in " + Text(area) +
                        unreachable);
      return;
    }
    if (parent->IsTopLevel()) return;
    rect = ScreenRect(parent);
    inner = parent;
  }
}

void ControlsInView::CheckWidth(wxWindow* control) {
  if (std::find(m_ignoredWidths.begin(), m_ignoredWidths.end(), control->GetId()) !=
      m_ignoredWidths.end())
    return;
  std::vector<wxString> texts;
  const auto known = m_longest.find(control->GetId());
  if (known != m_longest.end()) texts = known->second;
  if (auto* combo = dynamic_cast<wxComboBox*>(control)) {
    const auto items = ItemsOf(*combo);
    texts.insert(texts.end(), items.begin(), items.end());
    texts.push_back(combo->GetValue());
  } else if (auto* choice = dynamic_cast<wxChoice*>(control)) {
    const auto items = ItemsOf(*choice);
    texts.insert(texts.end(), items.begin(), items.end());
  } else if (auto* text = dynamic_cast<wxTextCtrl*>(control)) {
    if (text->IsMultiLine()) return;
    texts.push_back(text->GetValue());
  } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(control)) {
    texts.push_back(wxString::Format("%d", spin->GetMin()));
    texts.push_back(wxString::Format("%d", spin->GetMax()));
  } else {
    return;
  }
  auto* asControl = dynamic_cast<wxControl*>(control);
  if (!asControl) return;
  // A text field's frame and padding are measured on a plain field of the
  // same font: the toolkit counts the offset of right-aligned text as margin.
  std::unique_ptr<wxTextCtrl> plain;
  wxControl* measure = asControl;
  if (dynamic_cast<wxTextCtrl*>(control)) {
    plain.reset(new wxTextCtrl(control->GetParent(), wxID_ANY));
    plain->SetFont(control->GetFont());
    plain->Hide();
    measure = plain.get();
  }
  for (const wxString& text : texts) {
    if (text.empty()) continue;
    const int needed = measure->GetSizeFromTextSize(asControl->GetTextExtent(text).x).x;
    if (control->GetSize().x < needed)
      Fail(control, "is " + std::to_string(control->GetSize().x) + " px wide, \"" +
                        std::string(text.utf8_str()) + "\" needs " + std::to_string(needed));
  }
}

void ControlsInView::CheckBoxesHoldTheirItems(wxSizer* sizer) {
  if (!sizer) return;
  auto* boxSizer = dynamic_cast<wxStaticBoxSizer*>(sizer);
  for (wxSizerItem* item : sizer->GetChildren()) {
    if (!item->IsShown()) continue;
    if (wxSizer* inner = item->GetSizer()) {
      if (boxSizer) {
        // Every window somewhere in the inner sizer lies inside the box.
        std::vector<wxSizer*> pending = {inner};
        while (!pending.empty()) {
          wxSizer* current = pending.back();
          pending.pop_back();
          for (wxSizerItem* part : current->GetChildren()) {
            if (!part->IsShown()) continue;
            if (part->GetSizer()) pending.push_back(part->GetSizer());
            wxWindow* window = part->GetWindow();
            if (!window && part->GetSizer()) {
              if (auto* innerBox = dynamic_cast<wxStaticBoxSizer*>(part->GetSizer()))
                window = innerBox->GetStaticBox();
            }
            if (window && window->IsShownOnScreen() &&
                !InsideFrame(boxSizer->GetStaticBox()).Contains(ScreenRect(window)))
              Fail(window, "sticks out of the box " + Describe(boxSizer->GetStaticBox()) + ": " +
                               Text(ScreenRect(window)) + " not in " +
                               Text(InsideFrame(boxSizer->GetStaticBox())));
          }
        }
      }
      CheckBoxesHoldTheirItems(inner);
    } else if (boxSizer && item->GetWindow() && item->GetWindow()->IsShownOnScreen()) {
      wxWindow* window = item->GetWindow();
      if (!InsideFrame(boxSizer->GetStaticBox()).Contains(ScreenRect(window)))
        Fail(window, "sticks out of the box " + Describe(boxSizer->GetStaticBox()) + ": " +
                         Text(ScreenRect(window)) + " not in " +
                         Text(InsideFrame(boxSizer->GetStaticBox())));
    }
  }
}

void ControlsInView::CheckGrid(wxGrid* grid) {
  if (!grid || grid->GetNumberRows() == 0) return;
  wxClientDC dc(grid->GetGridWindow());
  for (int col = 0; col < grid->GetNumberCols(); ++col) {
    if (!grid->IsColShown(col)) continue;
    const int width = grid->GetColSize(col);
    for (int row = 0; row < grid->GetNumberRows(); ++row) {
      dc.SetFont(grid->GetCellFont(row, col));
      for (const wxString& text : CellTexts(grid, row, col)) {
        // The renderers leave a few pixels on each side of the text.
        const int needed = dc.GetTextExtent(text).x + 6;
        if (width < needed)
          Fail(grid, "column " + std::to_string(col) + " is " + std::to_string(width) +
                         " px wide, \"" + std::string(text.utf8_str()) + "\" needs " +
                         std::to_string(needed));
      }
    }
    if (grid->IsReadOnly(0, col)) continue;
    grid->SetGridCursor(0, col);
    if (!grid->CanEnableCellControl()) continue;
    grid->EnableCellEditControl();
    guitest::Yield();
    wxGridCellEditor* editor = grid->GetCellEditor(0, col);
    wxWindow* shown = editor->IsCreated() ? editor->GetWindow() : nullptr;
    const wxRect cell = grid->CellToRect(0, col);
    if (shown && shown->IsShown() && shown->GetSize().x > cell.width + 1)
      Fail(grid, "the editor of column " + std::to_string(col) + " is " +
                     std::to_string(shown->GetSize().x) + " px wide, its cell " +
                     std::to_string(cell.width) + " px: it covers the next column");
    editor->DecRef();
    grid->DisableCellEditControl();
    guitest::Yield();
  }
}

void SavePicture(wxWindow* window, const std::string& name) {
  const char* folder = std::getenv("VARNIX_LAYOUT_PICTURES");
  if (!folder || !*folder) return;
  guitest::Yield();
  window->Update();
  wxTheApp->Yield(true);
  // The X server's own picture of the screen, cut to the window.
  const wxRect rect = ScreenRect(window);
  const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d %s/%s.png",
                                            rect.width, rect.height, rect.x, rect.y, folder, name);
  wxExecute(command, wxEXEC_SYNC);
}

}  // namespace layouttest
