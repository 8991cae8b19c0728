// Every page of the queue editor, the settings dialog, the printer manager
// and the uninstaller's dialog, opened at its default size in English and in
// German (the catalogues built from the program's translations): every shown
// control lies where the user can see it or scroll to it, every static box
// holds what it frames, every field and choice is wide enough for the
// longest text it shows, and the separation grid's cell editors stay inside
// their cells.
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/translation.h>

#include "AppSettings.h"
#include "CleanDialog.h"
#include "ControlsInView.h"
#include "EditSettings.h"
#include "EditorTestSupport.h"
#include "GuiTestSupport.h"
#include "PrinterManDialog.h"
#include "RecordingLauncher.h"
#include "ScriptedAlertService.h"
#include "SettingsDialogIds.h"
#include "SpoolManager.h"

namespace {

using layouttest::ControlsInView;

using guitest::LanguageScope;

std::string Lines(const std::vector<std::string>& lines) {
  std::ostringstream text;
  for (const std::string& line : lines) text << "\n  " << line;
  return text.str();
}

void ExpectInView(ControlsInView& view) {
  view.CheckAll();
  EXPECT_GT(view.CheckedControls(), 0u);
  EXPECT_TRUE(view.Failures().empty()) << Lines(view.Failures());
}

// ---- the queue editor ---------------------------------------------------------------------

// The texts the editor's fields show at their longest: lengths in inches
// and millimetres (with either decimal separator), resolutions and curve
// values.
void AddEditorLongestTexts(ControlsInView& view) {
  const std::vector<wxString> lengths = {"11.692", "419,99", "419.999", "-25.4"};
  for (int id : {ID_XQ_TEXTCTRL_MEDIAW, ID_XQ_TEXTCTRL_MEDIAH, ID_XQ_TEXTCTRL_OFFSETW,
                 ID_XQ_TEXTCTRL_OFFSETH})
    view.AddLongestTexts(id, lengths);
  view.AddLongestTexts(ID_XQ_COMBOBOX_RESX, {"1200"});
  view.AddLongestTexts(ID_XQ_COMBOBOX_RESY, {"1200"});
  view.AddLongestTexts(ID_XQ_COMBOBOX_FREQ, {"175"});
  view.AddLongestTexts(ID_XQ_TEXTCTRL_CURVE_VALUEY, {"100"});
}

// The shipped screening styles and two more: one that works with trapping
// and one whose resolutions are typed.
std::string DevicesWithTrappingAndTypedResolutions(const std::string& shipped) {
  const size_t start = shipped.find("<Device ");
  const size_t end = shipped.find("</Device>", start) + std::string("</Device>").size();
  const std::string first = shipped.substr(start, end - start);
  auto variant = [&](const std::string& id, const std::string& value, const std::string& name,
                     bool typed) {
    std::string device = first;
    device.replace(device.find("id=\"0\""), 6, "id=\"" + id + "\"");
    device.replace(device.find("value=\"0\""), 9, "value=\"" + value + "\"");
    device.replace(device.find("name=\"Separated\""), 16, "name=\"" + name + "\"");
    if (typed) device.replace(device.find("ResolutionEditable=\"0\""), 22, "ResolutionEditable=\"1\"");
    return device;
  };
  const size_t close = shipped.rfind("</RipDevices>");
  return shipped.substr(0, close) + variant("3", "100", "Trapping", false) + "\n" +
         variant("4", "5", "Typed", true) + "\n" + shipped.substr(close);
}

struct EditorCase {
  const char* name;
  int units;                // 0 inches, 1 millimetres
  int device;               // the queue's screening style
  long sash;                // stored sash position, 0: none stored
};

const EditorCase kEditorCases[] = {
    {"separated, inches", 0, 0, 0},
    {"separated, millimetres, sash at 247", 1, 0, 247},
    {"trapping", 0, 100, 0},
    {"typed resolutions, millimetres", 1, 5, 0},
};

class EditorInView : public editortest::EditorFixture,
                     public testing::WithParamInterface<const char*> {};

TEST_P(EditorInView, EveryPageShowsEveryControl) {
  LanguageScope language(GetParam());
  WriteDevices(DevicesWithTrappingAndTypedResolutions(
      guitest::ReadFile(guitest::StagedSupportDir() + "/Data/Devices.xml")));
  for (const EditorCase& editorCase : kEditorCases) {
    SCOPED_TRACE(editorCase.name);
    WriteQueue("Default", [&](CQueueDocument& queue) {
      queue.SetDevice(editorCase.device);
      queue.SetMediaType(0);  // custom size
      queue.SetMediaSizeX(editorCase.units ? 419.99 / 25.4 : 11.692);
      queue.SetMediaSizeY(editorCase.units ? 419.99 / 25.4 : 16.535);
      // An angle that no style recommends is drawn as "Custom: 37.500".
      if (queue.GetSeparations()->GetCount() > 0)
        queue.GetSeparations()->GetFirst()->GetData()->m_angle = 37.5f;
    });
    {
      std::unique_ptr<wxFileConfig> settings = OpenSettingsFile();
      if (editorCase.sash)
        settings->Write("/EditQueue/Sash", editorCase.sash);
      else
        settings->DeleteEntry("/EditQueue/Sash");
    }
    m_queues.Clear();
    LoadQueues("Default");
    m_adjustData = [&](TQueueEditorData& data) { data.measureUnits = editorCase.units; };
    CEditQueue* editor = Open();
    ASSERT_TRUE(editor);
    EXPECT_EQ(wxSize(777, 550), editor->GetSize());
    auto* notebook = Find<wxNotebook>(ID_XQ_NOTEBOOK);
    ASSERT_TRUE(notebook);
    for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
      notebook->SetSelection(page);
      guitest::Yield();
      const std::string where = std::string(GetParam()) + ", " + editorCase.name + ", page \"" +
                                std::string(notebook->GetPageText(page).utf8_str()) + "\"";
      layouttest::SavePicture(editor, std::string("editor-") + GetParam() + "-" +
                                          std::to_string(&editorCase - kEditorCases) + "-" +
                                          std::to_string(page));
      ControlsInView view(editor, where);
      AddEditorLongestTexts(view);
      ExpectInView(view);
      if (notebook->GetPage(page)->GetId() == ID_XQ_PAGE_INK) {
        ControlsInView grid(editor, where);
        grid.CheckGrid(Find<wxGrid>(ID_XQ_GRID_SEPARATIONS));
        EXPECT_TRUE(grid.Failures().empty()) << Lines(grid.Failures());
      }
    }
    CloseEditor();
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, EditorInView, testing::Values("en", "de"));

// ---- the settings dialog, the printer manager, the uninstaller ----------------------------

class DialogsInView : public testing::TestWithParam<const char*> {
 protected:
  guitest::TestEnvironment env;
};

TEST_P(DialogsInView, SettingsDialog) {
  LanguageScope language(GetParam());
  wxFileConfig config(wxEmptyString, wxEmptyString, wxString::FromUTF8(env.home() + "/.VarnixRIP"),
                      wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
  CAppSettings settings;
  settings.InitPaths(config, wxString::FromUTF8(env.home()));
  settings.SetLogFilename(wxString::FromUTF8(env.home() + "/rip.log"));
  settings.SetLanguage(wxLANGUAGE_ENGLISH_US);
  auto alerts = std::make_shared<varnix::ScriptedAlertService>();
  varnix::InstallAlertService(alerts);
  TSettingsDialogData data;
  data.settings = &settings;
  data.quitNow = [] {};
  {
    CEditSettings dialog(nullptr, data);
    dialog.Show();
    guitest::Yield();
    layouttest::SavePicture(&dialog, std::string("settings-") + GetParam());
    ControlsInView view(&dialog, std::string(GetParam()) + ", settings dialog");
    // Folders and files: as wide as the dialog lets them be.
    view.IgnoreWidthOf(ID_XS_COMBOBOX_TEMP);
    view.IgnoreWidthOf(ID_XS_COMBOBOX_LOG);
    ExpectInView(view);
  }
  varnix::InstallAlertService(nullptr);
}

TEST_P(DialogsInView, PrinterManager) {
  LanguageScope language(GetParam());
  const std::string list = env.support() + "printerdesc";
  guitest::WriteFile(list, "Press1\n0\nPlates\n/var/spool/varnixrip/Press1/\n");
  CSpoolManager spools(wxString::FromUTF8(list), env.home() + "/smb.conf");
  varnix::RecordingLauncher launcher(
      [](const varnix::RecordingLauncher::Start&) { return varnix::RecordingLauncher::Finished(0); });
  PrinterManData data;
  for (const char* queue : {"Default", "Plates"}) data.queueNames.Add(queue);
  data.currentQueue = "Plates";
  data.deviceModelId = 0x5103;
  data.jobsFolder = wxString::FromUTF8(env.home()) + "/VarnixJobs/";
  data.homeFolder = wxString::FromUTF8(env.home());
  data.spoolStateAtOpening = 1;
  data.spools = &spools;
  data.toolsFolder = "/opt/varnix/";
  {
    CPrinterManDialog dialog(nullptr, data, launcher);
    dialog.Show();
    guitest::Yield();
    layouttest::SavePicture(&dialog, std::string("printers-") + GetParam());
    ControlsInView view(&dialog, std::string(GetParam()) + ", printer manager");
    view.IgnoreWidthOf(CPrinterManDialog::ID_XH_COMBOBOX_FOLDER);
    // The longest printer name the field takes.
    view.AddLongestTexts(CPrinterManDialog::ID_XH_TEXTCTRL_NAME,
                         {wxString('8', CPrinterManDialog::kNameLength)});
    ExpectInView(view);
  }
  spools.ActionStop();
}

TEST_P(DialogsInView, UninstallerDialog) {
  LanguageScope language(GetParam());
  CCleanDialog dialog(nullptr, wxID_ANY, wxEmptyString);
  dialog.Show();
  guitest::Yield();
  layouttest::SavePicture(&dialog, std::string("uninstall-") + GetParam());
  ControlsInView view(&dialog, std::string(GetParam()) + ", uninstaller");
  ExpectInView(view);
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogsInView, testing::Values("en", "de"));

}  // namespace
