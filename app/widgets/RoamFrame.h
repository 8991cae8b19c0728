// Frames for looking at a page image outside the main window. Nothing
// opens them today (Inspect uses the system viewer); they stay available.
#pragma once
#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/scrolwin.h>

#define ID_CROAMFRAME_SCROLLED 14015
#define ID_CROAMFRAME_STATUSBAR 14016

class CTiffScrolledWindow;

// A frame for one page image: a scrolled area and a two-field status bar.
class CRoamFrame : public wxFrame {
  wxDECLARE_CLASS(CRoamFrame);
  wxDECLARE_EVENT_TABLE();

 public:
  CRoamFrame();
  CRoamFrame(wxWindow* parent, wxWindowID id, const wxString& caption,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxDEFAULT_FRAME_STYLE);
  ~CRoamFrame() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxDEFAULT_FRAME_STYLE);
  void CreateControls();

  // Loads an image file; answers true whether or not the load succeeded.
  bool LoadFile(const wxString& path);

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);
  static bool ShowToolTips();

  CTiffScrolledWindow* m_scrolledWindow = nullptr;
  wxImage* m_image = nullptr;
  wxString m_fileName;
};

// The scrolled page area; shows the mouse position in its frame's status bar.
class CTiffScrolledWindow : public wxScrolledWindow {
  wxDECLARE_DYNAMIC_CLASS(CTiffScrolledWindow);
  wxDECLARE_EVENT_TABLE();

 public:
  CTiffScrolledWindow();
  CTiffScrolledWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);
  ~CTiffScrolledWindow() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL);
  void CreateControls();

  void OnPaint(wxPaintEvent& event);
  void OnMouseMove(wxMouseEvent& event);

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);
  static bool ShowToolTips();

  wxFrame* m_frame = nullptr;
};

// A frame whose whole content comes from the XML resource
// "XI_CROAMINFORMATION".
class CRoamInformation : public wxFrame {
  wxDECLARE_CLASS(CRoamInformation);
  wxDECLARE_EVENT_TABLE();

 public:
  CRoamInformation();
  CRoamInformation(wxWindow* parent, wxWindowID id, const wxString& caption,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxDEFAULT_FRAME_STYLE);
  ~CRoamInformation() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxDEFAULT_FRAME_STYLE);
  void CreateControls(wxWindow* parent);

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);
  static bool ShowToolTips();
};
