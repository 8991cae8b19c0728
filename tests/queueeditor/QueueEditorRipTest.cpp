// A queue edited in the Queues Manager rasterises the next job with its new
// inks and angles, and its test page button rasterises the installed test
// page under the queue as saved: the real interpreter, the running
// application.
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <wx/grid.h>

#include "AppTestSupport.h"
#include "EditorTestSupport.h"
#include "QueueDocument.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "TiffImage.h"

namespace {

namespace fs = std::filesystem;
using apptest::Env;
using namespace editortest;

CRipFrame& Frame() { return apptest::MainFrame(); }

// A cyan square, a half-tone black one and one in a spot colour.
const char* const kJob =
    "%!PS-Adobe-3.0\n"
    "1 0 0 0 setcmykcolor 0 0 24 24 rectfill\n"
    "0 0 0 0.5 setcmykcolor 24 24 24 24 rectfill\n"
    "[/Separation (Orange) /DeviceCMYK {dup 0.5 mul exch 0 exch 0}] setcolorspace\n"
    "1 setcolor 48 0 24 24 rectfill\n"
    "showpage\n";

std::string JobFolder(const std::string& job) { return Env().home() + "/VarnixJobs/" + job + "[Plates]"; }

// The separation files of a rasterised job, by name ("01-Cyan.tif").
std::map<std::string, std::string> Separations(const std::string& job) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(JobFolder(job)))
    if (entry.path().extension() == ".tif")
      files[entry.path().filename().string()] = guitest::ReadFile(entry.path().string());
  return files;
}

// Until every submitted job is rasterised.
bool WaitForRasterising() {
  CRipApp& app = wxGetApp();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!app.GetTickets_RIP()->IsEmpty() || app.GetCurTicket_RIP()) {
    if (std::chrono::steady_clock::now() > end) return false;
    apptest::Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  apptest::Pump();
  return true;
}

std::vector<std::string> Names(const std::map<std::string, std::string>& separations) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : separations) names.push_back(name);
  return names;
}

bool Rasterise(const std::string& job) {
  const std::string path = Env().home() + "/in/" + job;
  guitest::WriteFile(path, kJob);
  wxArrayString files;
  files.Add(wxString::FromUTF8(path));
  if (!Frame().OpenFile(files, "Plates", 0)) return false;
  return WaitForRasterising();
}

// The queue "Plates" of the scenarios: one file per separation.
void WritePlatesQueue(guitest::TestEnvironment& env, double width, double height, int mediaId = 0) {
  CQueueDocument queue;
  queue.CreateNewQueue();
  queue.SetDevice(0);
  queue.SetResolutionX(1200);
  queue.SetResolutionY(600);
  queue.SetMediaType(mediaId);
  queue.SetMediaSizeX(width);
  queue.SetMediaSizeY(height);
  queue.SetFrequencyLPI(100);
  fs::create_directories(env.support() + "Queues");
  queue.SaveAs(wxString::FromUTF8(env.support() + "Queues/Plates.ini"));
  apptest::WriteSettings(env.home(), "[Main]\nModeAutoPrinting=0\nLastQueue=Plates\n"
                                     "[DEBUG]\nEnablePrinterScanThread=0\n");
}

apptest::ScenarioRegistration scenario("QueueEditorRip", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) { WritePlatesQueue(env, 1.0, 1.0); },
    nullptr});

TEST(QueueEditorRip, AQueueEditedHereRasterisesWithItsNewInksAndAngles) {
  ASSERT_TRUE(Rasterise("before.ps"));
  const auto before = Separations("before.ps");
  ASSERT_EQ((std::vector<std::string>{"01-Cyan.tif", "02-Black.tif", "03-Orange.tif"}), Names(before));

  // Cyan is no longer output, Black is screened at 15 degrees instead of
  // 45, and the spot colour, now an ink of the queue, is never output.
  bool edited = false;
  Frame().CallAfter([&] {
    CEditQueue* editor = OpenEditor();
    ASSERT_NE(nullptr, editor);
    auto* grid = dynamic_cast<wxGrid*>(editor->FindWindow(ID_XQ_GRID_SEPARATIONS));
    ASSERT_NE(nullptr, grid);
    EditCell(grid, 0, 1, "No");
    EditCell(grid, 3, 2, "15");
    ClickIn(editor, ID_XQ_BUTTON_SEP_ADD);
    EditCell(grid, 5, 0, "Orange");
    EditCell(grid, 5, 1, "No");
    ClickIn(editor, ID_XQ_BUTTON_OK);
    edited = !editor->IsModal();
    if (editor->IsModal()) editor->EndModal(wxCANCEL);
  });
  wxCommandEvent command(wxEVT_MENU, ID_XD_MENUITEM_QUEUE_EDIT);
  Frame().ProcessWindowEvent(command);
  ASSERT_TRUE(edited);

  ASSERT_TRUE(Rasterise("after.ps"));
  const auto after = Separations("after.ps");
  ASSERT_EQ((std::vector<std::string>{"01-Black.tif"}), Names(after));
  EXPECT_NE(before.at("02-Black.tif"), after.at("01-Black.tif")) << "the black screen turned";
}

// The queue prints on 10 x 15 in plates, larger than the A4 test page.
apptest::ScenarioRegistration testPage("QueueEditorTestPage", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) { WritePlatesQueue(env, 10, 15, 1); },
    nullptr});

TEST(QueueEditorTestPage, TheButtonRasterisesTheInstalledTestPageUnderTheSavedQueue) {
  // Yellow is no longer output; saved, so that the button may be used.
  bool submitted = false;
  Frame().CallAfter([&] {
    CEditQueue* editor = OpenEditor();
    ASSERT_NE(nullptr, editor);
    auto* grid = dynamic_cast<wxGrid*>(editor->FindWindow(ID_XQ_GRID_SEPARATIONS));
    ASSERT_NE(nullptr, grid);
    ASSERT_EQ(wxString("Yellow"), grid->GetCellValue(2, 0));
    EditCell(grid, 2, 1, "No");
    editor->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(editor->FindWindow(ID_XQ_BUTTON_PRINT_TEST_PAGE)->IsEnabled());
    ClickIn(editor, ID_XQ_BUTTON_APPLY);
    editor->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(editor->FindWindow(ID_XQ_BUTTON_PRINT_TEST_PAGE)->IsEnabled());
    ClickIn(editor, ID_XQ_BUTTON_PRINT_TEST_PAGE);
    submitted = !editor->IsModal();
    if (editor->IsModal()) editor->EndModal(wxCANCEL);
  });
  wxCommandEvent command(wxEVT_MENU, ID_XD_MENUITEM_QUEUE_EDIT);
  Frame().ProcessWindowEvent(command);
  ASSERT_TRUE(submitted) << "the button closes the editor";

  ASSERT_TRUE(WaitForRasterising());
  // The process inks but Yellow, and the page's spot ink; every plate
  // carries the marks, so none is blank.
  const auto plates = Separations("VarnixTestPage.pdf");
  ASSERT_EQ((std::vector<std::string>{"01-Cyan.tif", "02-Magenta.tif", "03-Black.tif", "04-Orange.tif"}),
            Names(plates));
  // Each plate is the whole A4 page (595 x 842 points) at 1200 x 600 dpi,
  // and holds ink.
  for (const auto& entry : fs::recursive_directory_iterator(JobFolder("VarnixTestPage.pdf"))) {
    if (entry.path().extension() != ".tif") continue;
    const TiffImage plate(entry.path().string());
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(9917u, plate.width) << name;
    EXPECT_EQ(7017u, plate.height) << name;
    EXPECT_GT(plate.countSet(), 0) << name;
  }
}

}  // namespace
