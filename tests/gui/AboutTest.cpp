// The About box opens with its picture and page and closes with OK.
#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/html/htmlwin.h>
#include <wx/statbmp.h>

#include "About.h"
#include "GuiTestSupport.h"
#include "TarnArt.h"

namespace {

// Presses the OK button of the modal About box once it is shown, and
// notes what the box looked like at that moment.
struct ShownAbout {
  bool seen = false;
  wxSize pictureSize;
  bool pictureOk = false;
  wxString pageText;
  wxSize size, minSize;
};

int ShowAndPressOk(ShownAbout& shown) {
  CAbout about(nullptr, ID_CABOUT, wxString::Format(_("About %s"), _("Varnix RIP")));
  about.CallAfter([&] {
    shown.seen = about.IsShown();
    auto* picture = dynamic_cast<wxStaticBitmap*>(about.FindWindow(wxID_STATIC));
    if (picture) {
      shown.pictureOk = picture->GetBitmap().IsOk();
      shown.pictureSize = picture->GetSize();
    }
    auto* html = dynamic_cast<wxHtmlWindow*>(about.FindWindow(ID_CABOUT_HTML));
    if (html) shown.pageText = html->ToText();
    shown.size = about.GetSize();
    shown.minSize = about.GetMinSize();
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(about.FindWindow(wxID_OK));
    about.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
  });
  return about.ShowModal();
}

TEST(About, OpensWithPictureAndPageAndClosesWithOk) {
  CTarnArt* art = new CTarnArt(guitest::StagedSupportDir() + "/Resources/default-theme.zip");
  wxArtProvider::Push(art);
  ShownAbout shown;
  EXPECT_EQ(wxID_OK, ShowAndPressOk(shown));
  wxArtProvider::Delete(art);

  EXPECT_TRUE(shown.seen);
  EXPECT_TRUE(shown.pictureOk);
  EXPECT_GE(shown.pictureSize.x, 320);
  EXPECT_TRUE(shown.pageText.Contains("Varnix RIP for Linux")) << shown.pageText;
  EXPECT_TRUE(shown.pageText.Contains("Version 4.1.0 Build 277")) << shown.pageText;
  // It takes the size its contents need, not the 450 by 310 asked for.
  EXPECT_EQ(shown.minSize, shown.size);
}

TEST(About, OpensAndClosesWithoutItsPicture) {
  ScratchFolder scratch;
  CTarnArt* art = new CTarnArt(scratch.File("missing.zip"));
  wxArtProvider::Push(art);
  guitest::CapturingLog log;
  ShownAbout shown;
  EXPECT_EQ(wxID_OK, ShowAndPressOk(shown));
  wxArtProvider::Delete(art);

  EXPECT_TRUE(shown.seen);
  EXPECT_FALSE(shown.pictureOk);
  EXPECT_TRUE(log.Contains("PNG resource: Cannot open bitmap file 'Images/Main/about.png'."));
  EXPECT_TRUE(shown.pageText.Contains("Version 4.1.0"));
}

TEST(About, IsCreatableByClassName) {
  wxObject* object = wxCreateDynamicObject("CAbout");
  ASSERT_NE(nullptr, object);
  EXPECT_TRUE(object->IsKindOf(wxCLASSINFO(wxDialog)));
  delete object;
}

}  // namespace
