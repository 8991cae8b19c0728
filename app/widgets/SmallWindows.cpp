#include "SmallWindows.h"

#include <wx/dcclient.h>
#include <wx/utils.h>

wxIMPLEMENT_DYNAMIC_CLASS(CPanelTwoStateButton, wxPanel);

wxBEGIN_EVENT_TABLE(CPanelTwoStateButton, wxPanel)
  EVT_PAINT(CPanelTwoStateButton::OnPaint)
  EVT_LEFT_UP(CPanelTwoStateButton::OnLeftUp)
wxEND_EVENT_TABLE()

bool CPanelTwoStateButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                  const wxSize& size, long style,
                                  const wxValidator& /*validator*/,
                                  const wxString& /*name*/) {
  return wxPanel::Create(parent, id, pos, size, style, "panel");
}

void CPanelTwoStateButton::OnPaint(wxPaintEvent& /*event*/) {
  wxPaintDC dc(this);
  if (m_bitmap.IsOk()) dc.DrawBitmap(m_bitmap, 0, 0, true);
}

void CPanelTwoStateButton::OnLeftUp(wxMouseEvent& event) {
  wxWindow* parent = GetParent();
  if (!parent) return;
  // Posted, not sent: the command is handled after this mouse handler.
  wxQueueEvent(parent, new wxCommandEvent(wxEVT_MENU, event.GetId()));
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
  m_folders.Add(dirname);
  return wxDIR_CONTINUE;
}

void twShowScrollBarsAlways() {
  wxString own;
  if (!wxGetEnv("GTK_OVERLAY_SCROLLING", &own)) wxSetEnv("GTK_OVERLAY_SCROLLING", "0");
}
