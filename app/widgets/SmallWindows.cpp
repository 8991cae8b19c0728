/*
 * Implements a bitmap panel that behaves as a button, the Controller tree, a collector of paths
 * and a start-up setting. Mouse and key input of the button meet in Press, which queues a menu
 * command for the parent, so the parent handles it like a menu choice with the same id.
 */
#include "SmallWindows.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/utils.h>

wxIMPLEMENT_DYNAMIC_CLASS(CPanelTwoStateButton, wxPanel);

wxBEGIN_EVENT_TABLE(CPanelTwoStateButton, wxPanel)
  EVT_PAINT(CPanelTwoStateButton::OnPaint)
  EVT_LEFT_UP(CPanelTwoStateButton::OnLeftUp)
  EVT_KEY_DOWN(CPanelTwoStateButton::OnKeyDown)
  EVT_SET_FOCUS(CPanelTwoStateButton::OnFocusChanged)
  EVT_KILL_FOCUS(CPanelTwoStateButton::OnFocusChanged)
wxEND_EVENT_TABLE()

bool CPanelTwoStateButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                  const wxSize& size, long style,
                                  const wxValidator& /*validator*/,
                                  const wxString& /*name*/) {
  return wxPanel::Create(parent, id, pos, size, style, "panel");
}

void CPanelTwoStateButton::OnPaint(wxPaintEvent& /*event*/) {
  wxPaintDC dc(this);
  // Until the owner assigns a picture the panel stays blank.
  if (m_bitmap.IsOk()) dc.DrawBitmap(m_bitmap, 0, 0, true);
  if (HasFocus()) wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(GetClientSize()).Deflate(1));
}

void CPanelTwoStateButton::OnLeftUp(wxMouseEvent& /*event*/) { Press(); }

void CPanelTwoStateButton::OnKeyDown(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_NUMPAD_SPACE:
      // The event is not skipped, so the key that pressed the button gets no further handling.
      Press();
      break;
    default:
      event.Skip();  // Tab and the rest move on as usual
  }
}

void CPanelTwoStateButton::OnFocusChanged(wxFocusEvent& event) {
  // Repaints so that the focus rectangle appears or disappears.
  Refresh();
  event.Skip();
}

void CPanelTwoStateButton::Press() {
  wxWindow* parent = GetParent();
  if (!parent) return;
  // Posted, not sent: the command is handled after this mouse or key handler.
  wxQueueEvent(parent, new wxCommandEvent(wxEVT_MENU, GetId()));
}

bool CTreeConrtoller::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                             const wxSize& size, long style, const wxValidator& validator,
                             const wxString& name) {
  return wxTreeCtrl::Create(parent, id, pos, size, style, validator, name);
}

wxDirTraverseResult twDirTraverser::OnFile(const wxString& filename) {
  m_files.Add(filename);
  return wxDIR_CONTINUE;
}

wxDirTraverseResult twDirTraverser::OnDir(const wxString& dirname) {
  // A folder is reported before its contents, "a" before "a/b", so walking the array backwards
  // reaches inner folders first.
  m_folders.Add(dirname);
  return wxDIR_CONTINUE;
}

void twShowScrollBarsAlways() {
  wxString own;
  // wxGetEnv succeeds for a variable that is set but empty too, so that setting is also kept.
  if (!wxGetEnv("GTK_OVERLAY_SCROLLING", &own)) wxSetEnv("GTK_OVERLAY_SCROLLING", "0");
}
