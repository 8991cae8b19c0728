/*
 * Builds two kinds of frame, one in code and one from an XML resource, plus the scrolled area used
 * by the first. Construction has two steps: an object can be default-constructed and given its
 * window later by Create, or a longer constructor calls Create itself. CRoamFrame creates a
 * CTiffScrolledWindow as its child, and that child remembers the frame so that mouse movement can
 * be reported in the frame's status bar.
 */
#include "RoamFrame.h"

#include <wx/dcclient.h>
#include <wx/filefn.h>
#include <wx/intl.h>
#include <wx/statusbr.h>
#include <wx/xrc/xmlres.h>

#include "ImageNames.h"

namespace {
const wxColour kWhite(255, 255, 255, 255);
}

// ---- CRoamFrame ------------------------------------------------------------

wxIMPLEMENT_CLASS(CRoamFrame, wxFrame);

wxBEGIN_EVENT_TABLE(CRoamFrame, wxFrame)
wxEND_EVENT_TABLE()

CRoamFrame::CRoamFrame() = default;

CRoamFrame::CRoamFrame(wxWindow* parent, wxWindowID id, const wxString& caption,
                       const wxPoint& pos, const wxSize& size, long style) {
  Create(parent, id, caption, pos, size, style);
}

// The image belongs to the frame and is deleted here; the child windows are destroyed by the
// toolkit along with their parent.
CRoamFrame::~CRoamFrame() { delete m_image; }

bool CRoamFrame::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                        const wxPoint& pos, const wxSize& size, long style) {
  m_scrolledWindow = nullptr;
  // The frame's window has to exist before CreateControls makes children with it as their parent.
  wxFrame::Create(parent, id, caption, pos, size, style, "frame");
  CreateControls();
  SetIcon(GetIconResource("Images/Main/roam16.png"));
  Centre(wxBOTH);
  return true;
}

void CRoamFrame::CreateControls() {
  m_scrolledWindow = new CTiffScrolledWindow;
  // Passing the frame as parent also sets the child's m_frame, which OnMouseMove writes to.
  m_scrolledWindow->Create(this, ID_CROAMFRAME_SCROLLED, wxDefaultPosition, wxDefaultSize,
                           wxVSCROLL | wxHSCROLL | wxNO_BORDER);
  m_scrolledWindow->SetBackgroundColour(kWhite);
  // One scroll unit is one pixel, so scroll positions read directly as pixels. Zero units in both
  // directions leave nothing to scroll yet.
  m_scrolledWindow->SetScrollbars(1, 1, 0, 0, 0, 0, true);

  auto* statusBar = new wxStatusBar(this, ID_CROAMFRAME_STATUSBAR,
                                    wxSTB_DEFAULT_STYLE | wxNO_BORDER, "statusBar");
  // Two fields must exist before field 1 can be given a text below.
  statusBar->SetFieldsCount(2);
  statusBar->SetStatusText(_("x:0  y:0 width:0 height:0"), 0);
  statusBar->SetStatusText(_("Ready"), 1);
  // The first field is 150 pixels wide; -1 gives the second one the remaining width.
  const int widths[2] = {150, -1};
  statusBar->SetStatusWidths(2, widths);
  SetStatusBar(statusBar);
}

// Replaces the image held so far. After a failed load m_image is still non-null, so callers have
// to ask its IsOk().
bool CRoamFrame::LoadFile(const wxString& path) {
  m_fileName = path;
  delete m_image;
  m_image = new wxImage;
  m_image->LoadFile(path, wxBITMAP_TYPE_ANY, -1);
  return true;
}

wxBitmap CRoamFrame::GetBitmapResource(const wxString& name) {
  return twBitmapForImageName(name);
}

wxIcon CRoamFrame::GetIconResource(const wxString& name) {
  wxIcon icon;
  // The name is tried as a file path relative to the working directory, not through the art
  // provider; otherwise the icon stays invalid.
  if (name == "Images/Main/roam16.png" && wxFileExists(name))
    icon.LoadFile(name, wxBITMAP_TYPE_PNG);
  return icon;
}

bool CRoamFrame::ShowToolTips() { return true; }

// ---- CTiffScrolledWindow ---------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(CTiffScrolledWindow, wxScrolledWindow);

wxBEGIN_EVENT_TABLE(CTiffScrolledWindow, wxScrolledWindow)
  EVT_PAINT(CTiffScrolledWindow::OnPaint)
  EVT_MOTION(CTiffScrolledWindow::OnMouseMove)
wxEND_EVENT_TABLE()

CTiffScrolledWindow::CTiffScrolledWindow() = default;

CTiffScrolledWindow::CTiffScrolledWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                         const wxSize& size, long style) {
  Create(parent, id, pos, size, style);
}

CTiffScrolledWindow::~CTiffScrolledWindow() = default;

bool CTiffScrolledWindow::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, long style) {
  // Null when the parent is not a frame; OnMouseMove then reports nothing.
  m_frame = dynamic_cast<wxFrame*>(parent);
  wxScrolledWindow::Create(parent, id, pos, size, style, "panel");
  CreateControls();
  return true;
}

void CTiffScrolledWindow::CreateControls() { SetBackgroundColour(kWhite); }

void CTiffScrolledWindow::OnPaint(wxPaintEvent& /*event*/) {
  // A paint handler must create a wxPaintDC even if it draws nothing, as on some platforms the
  // area otherwise stays marked for repainting.
  wxPaintDC dc(this);
  DoPrepareDC(dc);
}

void CTiffScrolledWindow::OnMouseMove(wxMouseEvent& event) {
  wxClientDC dc(this);
  // Moves the origin by the scroll position, so the point below is relative to the whole area:
  // scrolled by (100, 50) pixels, a pointer at (20, 30) is reported as 120,80.
  DoPrepareDC(dc);
  if (!m_frame) return;
  const wxPoint logical = event.GetLogicalPosition(dc);
  // Field 1 is the one that starts out as "Ready".
  m_frame->SetStatusText(
      wxString::Format("Current mouse position: %d,%d", logical.x, logical.y), 1);
}

wxBitmap CTiffScrolledWindow::GetBitmapResource(const wxString&) { return wxNullBitmap; }
wxIcon CTiffScrolledWindow::GetIconResource(const wxString&) { return wxNullIcon; }
bool CTiffScrolledWindow::ShowToolTips() { return true; }

// ---- CRoamInformation ------------------------------------------------------

wxIMPLEMENT_CLASS(CRoamInformation, wxFrame);

wxBEGIN_EVENT_TABLE(CRoamInformation, wxFrame)
wxEND_EVENT_TABLE()

CRoamInformation::CRoamInformation() = default;

CRoamInformation::CRoamInformation(wxWindow* parent, wxWindowID id, const wxString& caption,
                                   const wxPoint& pos, const wxSize& size, long style) {
  Create(parent, id, caption, pos, size, style);
}

CRoamInformation::~CRoamInformation() = default;

bool CRoamInformation::Create(wxWindow* parent, wxWindowID /*id*/, const wxString& /*caption*/,
                              const wxPoint& /*pos*/, const wxSize& /*size*/, long /*style*/) {
  // The resource defines id, title, geometry and style.
  CreateControls(parent);
  // Without a handle the resource did not produce a window, and there is nothing to centre.
  if (GetHandle()) Centre(wxBOTH);
  return true;
}

void CRoamInformation::CreateControls(wxWindow* parent) {
  // Loads into this existing object, so its window must not have been created before.
  wxXmlResource::Get()->LoadFrame(this, parent, "XI_CROAMINFORMATION");
}

wxBitmap CRoamInformation::GetBitmapResource(const wxString& name) {
  return twBitmapForImageName(name);
}

wxIcon CRoamInformation::GetIconResource(const wxString&) { return wxNullIcon; }
bool CRoamInformation::ShowToolTips() { return true; }
