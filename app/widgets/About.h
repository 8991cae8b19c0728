// The About box: the product picture, a small page naming the product,
// platform, version and build, and an OK button.
#pragma once
#include <wx/dialog.h>
#include <wx/icon.h>

#define ID_CABOUT 14012
#define ID_CABOUT_HTML 14013

class CAbout : public wxDialog {
  wxDECLARE_DYNAMIC_CLASS(CAbout);
  wxDECLARE_EVENT_TABLE();

 public:
  CAbout();
  CAbout(wxWindow* parent, wxWindowID id, const wxString& caption,
         const wxPoint& pos = wxDefaultPosition,
         const wxSize& size = wxSize(450, 310),
         long style = wxCAPTION | wxCLOSE_BOX | wxSTAY_ON_TOP);
  ~CAbout() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption,
              const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxSize(450, 310),
              long style = wxCAPTION | wxCLOSE_BOX | wxSTAY_ON_TOP);
  void CreateControls();

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);
  static bool ShowToolTips();

  // The page shown in the HTML view (also what a test reads back).
  static wxString FormatPage();
};
