// A queue edited in the Queues Manager rasterises the next job with its new
// inks and angles: the real interpreter, the running application.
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

bool Rasterise(const std::string& job) {
  const std::string path = Env().home() + "/in/" + job;
  guitest::WriteFile(path, kJob);
  wxArrayString files;
  files.Add(wxString::FromUTF8(path));
  if (!Frame().OpenFile(files, "Plates", 0)) return false;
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

apptest::ScenarioRegistration scenario("QueueEditorRip", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      CQueueDocument queue;
      queue.CreateNewQueue();
      queue.SetDevice(0);  // one file per separation
      queue.SetResolutionX(1200);
      queue.SetResolutionY(600);
      queue.SetMediaSizeX(1.0);
      queue.SetMediaSizeY(1.0);
      queue.SetFrequencyLPI(100);
      fs::create_directories(env.support() + "Queues");
      queue.SaveAs(wxString::FromUTF8(env.support() + "Queues/Plates.ini"));
      apptest::WriteSettings(env.home(), "[Main]\nModeAutoPrinting=0\nLastQueue=Plates\n"
                                         "[DEBUG]\nEnablePrinterScanThread=0\n");
    },
    nullptr});

TEST(QueueEditorRip, AQueueEditedHereRasterisesWithItsNewInksAndAngles) {
  ASSERT_TRUE(Rasterise("before.ps"));
  const auto before = Separations("before.ps");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : before) names.push_back(name);
  ASSERT_EQ((std::vector<std::string>{"01-Cyan.tif", "02-Black.tif", "03-Orange.tif"}), names);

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
  names.clear();
  for (const auto& [name, bytes] : after) names.push_back(name);
  ASSERT_EQ((std::vector<std::string>{"01-Black.tif"}), names);
  EXPECT_NE(before.at("02-Black.tif"), after.at("01-Black.tif")) << "the black screen turned";
}

}  // namespace
