// The catalogues installed under "Language" change what the windows show.
#include <gtest/gtest.h>
#include <wx/translation.h>

#include "GuiTestSupport.h"

namespace {

using guitest::LanguageScope;

TEST(Translation, GermanCataloguesTranslateTheWindowTexts) {
  LanguageScope german("de");
  EXPECT_EQ(wxString("Bereit"), wxGetTranslation("Ready"));
  EXPECT_EQ(wxString("Nicht leer"), wxGetTranslation("Not Blank"));
  // The print thread's question about a printer alarm.
  EXPECT_EQ(wxString("Druckerfehler"), wxGetTranslation("Printer Error"));
  EXPECT_EQ(wxString("Wiederholen"), wxGetTranslation("Retry"));
  EXPECT_EQ(wxString("Abbrechen"), wxGetTranslation("Abort"));
}

TEST(Translation, EnglishCataloguesKeepTheTexts) {
  LanguageScope english("en");
  EXPECT_EQ(wxString("Ready"), wxGetTranslation("Ready"));
  EXPECT_EQ(wxString("Not Blank"), wxGetTranslation("Not Blank"));
}

}  // namespace
