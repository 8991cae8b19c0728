/*
 * Shows a dialog with a picture, an HTML page naming the program, platform, version and build, and
 * an OK button. Create makes the window first, then CreateControls fills it, and only then is it
 * sized and centred, as each step needs the one before. The page text is made by FormatPage and
 * the picture is loaded by name through GetBitmapResource.
 */
#include "About.h"

#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include "ImageNames.h"
#include "VarnixVersion.h"

// Lets the toolkit make the dialog by class name, which needs the default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CAbout, wxDialog);

// The table is empty because wxDialog itself handles the standard OK button and closes the dialog.
wxBEGIN_EVENT_TABLE(CAbout, wxDialog)
wxEND_EVENT_TABLE()

namespace {
// The platform this build runs on.
const char* const kPlatform = "Linux";
const char* const kVersion = VARNIX_VERSION;
const char* const kBuild = VARNIX_BUILD;
}  // namespace

// Makes no window yet: Create must be called before the dialog can be shown.
CAbout::CAbout() = default;

CAbout::CAbout(wxWindow* parent, wxWindowID id, const wxString& caption,
               const wxPoint& pos, const wxSize& size, long style) {
  Create(parent, id, caption, pos, size, style);
}

CAbout::~CAbout() = default;

bool CAbout::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                    const wxPoint& pos, const wxSize& size, long style) {
  // Keeps command events of the dialog's controls from travelling on to the parent window.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, id, caption, pos, size, style);
  CreateControls();
  if (GetSizer()) {
    // Fits the dialog to its contents and makes that its smallest size, which is why the controls
    // must exist by now. Centring follows, since it depends on the final size.
    GetSizer()->SetSizeHints(this);
  }
  Centre(wxBOTH);
  return true;
}

void CAbout::CreateControls() {
  SetBackgroundColour(wxColour(255, 255, 255, 255));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);

  auto* picture =
      new wxStaticBitmap(this, wxID_STATIC, GetBitmapResource("Images/Main/about.png"),
                         wxDefaultPosition, wxSize(320, 112), 0);
  sizer->Add(picture, 0, wxALIGN_LEFT | wxALL, 5);

  // Proportion 1 gives the page the extra height when the dialog grows, while the picture and the
  // buttons keep theirs.
  auto* html = new wxHtmlWindow(this, ID_CABOUT_HTML, wxDefaultPosition, wxSize(410, 200),
                                wxHW_SCROLLBAR_AUTO | wxVSCROLL);
  sizer->Add(html, 1, wxGROW | wxALL, 5);

  auto* buttons = new wxStdDialogButtonSizer;
  buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
  // Puts the added buttons in the platform's order, so it must come after the last AddButton.
  buttons->Realize();
  sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  html->SetPage(FormatPage());
  html->EnableScrolling(false, true);
}

// The four %s take the program name, platform, version and build in that order, so the heading
// reads "Varnix RIP for Linux". A translated template must keep them in this order and write a
// literal percent sign as %%.
wxString CAbout::FormatPage() {
  // The whole template is looked up, so a catalogue may replace the page.
  const wxString page = wxString::Format(
      _("<html><head><style type=\"text/css\"><!--\n"
        "body, table { font-size: 10pt; font-family: Tahoma, Arial, Helvetica; }\n"
        "p { font-family: Verdana, Helvetica, Arial, sans-serif; font-size: 11px; }\n"
        "td, div { font-size: 10pt; font-family: Tahoma, Arial, Helvetica; }\n"
        ".small { font-size: 8pt; font-family: Tahoma, Arial, Helvetica; color: #777777; }\n"
        "a { color: #275084; text-decoration: none; }\n"
        "a:hover { color: #3366cc; text-decoration: underline; }\n"
        "--></style></head>\n"
        "<body marginheight=\"20\" marginwidth=\"20\" topmargin=\"20\" leftmargin=\"20\" "
        "rightmargin=\"20\" text=\"black\" link=\"#3366cc\" alink=\"#3366cc\" "
        "vlink=\"#663366\">\n"
        "<center><table cellSpacing=\"0\" cellPadding=\"0\" border=\"0\"><tr><td>\n"
        "<p class=\"topictext\">%s for %s<br>Version %s Build %s<br><br></p>\n"
        "<p class=\"topictext\"></p>\n"
        "<!-- end content -->\n"
        "<!-- End Edit Here!!! -->\n"
        "</td></tr></table></center></body></html>\n"),
      _("Varnix RIP"), kPlatform, kVersion, kBuild);
  return page;
}

wxBitmap CAbout::GetBitmapResource(const wxString& name) {
  return twBitmapForImageName(name);
}

wxIcon CAbout::GetIconResource(const wxString& name) {
  wxBitmap bitmap = GetBitmapResource(name);
  wxIcon icon;
  // A picture that did not load gives an empty icon, which the caller can tell with IsOk.
  if (bitmap.IsOk()) icon.CopyFromBitmap(bitmap);
  return icon;
}

bool CAbout::ShowToolTips() { return true; }
