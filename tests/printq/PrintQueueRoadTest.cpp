// The device print queue road end to end: the user adds a printer in the
// printer manager, opened by the main window's command; orvoprnaddc makes
// the queue in a private cupsd; a document printed to it with lp passes our
// filter into the printer's spool folder; the running application takes it
// from there, rasterises it under the printer's job queue and its
// separations appear. Deleting the printer in the manager removes the
// queue again.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include <cups/ipp.h>

#include "AppTestSupport.h"
#include "JobRoadSupport.h"
#include "PrinterManDialog.h"
#include "PrivateCupsd.h"
#include "RecordingLauncher.h"
#include "RipFrameIds.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using apptest::Env;
using namespace roadtest;
using varnix::testing::PrivateCupsd;

std::unique_ptr<PrivateCupsd> g_cups;
std::string g_skip;
std::shared_ptr<varnix::RecordingLauncher> g_launcher;

apptest::ScenarioRegistration roadScenario("PrintQueueRoad", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      g_skip = PrivateCupsd::ShouldSkip();
      if (!g_skip.empty()) return;
      g_cups = std::make_unique<PrivateCupsd>(ORVOSTARTER_PROGRAM, VARNIX_PPD_DIR);
      std::string why;
      if (!g_cups->Start(&why)) {
        g_skip = "cupsd did not start: " + why;
        return;
      }
      // The application, the tools and the filter share one support folder,
      // which lp can read: the cupsd's, with the staged resources and the
      // tools that the printer manager starts.
      fs::copy(env.support(), g_cups->Support(),
               fs::copy_options::recursive | fs::copy_options::skip_existing);
      for (const char* tool : {ORVOPRNADDC_PROGRAM, ORVOPRNREMC_PROGRAM})
        fs::copy_file(tool, g_cups->Support() + fs::path(tool).filename().string());
      for (const auto& [name, value] : g_cups->Environment()) setenv(name.c_str(), value.c_str(), 1);
      WriteQueue(g_cups->Support(), "Plates");
      apptest::WriteSettings(env.home(), "[Main]\nModeAutoPrinting=0\nLastQueue=Plates\n"
                                         "[DEBUG]\nEnablePrinterScanThread=0\n");
      InstallDevices(false);
      // As root the tools run directly: the launcher records and runs them.
      g_launcher = std::make_shared<varnix::RecordingLauncher>(
          [system = std::make_shared<varnix::SystemPrivilegedLauncher>()](
              const varnix::RecordingLauncher::Start& start) {
            return system->Run(start.program, start.arguments);
          });
      varnix::SetPrivilegedLauncher(g_launcher);
    },
    [](guitest::TestEnvironment&) {
      varnix::SetPrivilegedLauncher(nullptr);
      g_cups.reset();
      return true;
    }});

std::string Jobs() { return Env().home() + "/VarnixJobs/"; }

template <typename T>
T* Control(wxDialog* dialog, int id) {
  return dynamic_cast<T*>(dialog->FindWindow(id));
}

void Click(wxDialog* dialog, int id) {
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(dialog->FindWindow(id));
  dialog->FindWindow(id)->ProcessWindowEvent(click);
}

// What a user does in the printer manager; the message boxes it shows are
// answered by the expectations that follow this one.
class InPrinterManager : public wxExpectModalBase<CPrinterManDialog, InPrinterManager> {
 public:
  explicit InPrinterManager(std::function<void(CPrinterManDialog*)> steps) : m_steps(std::move(steps)) {}

 protected:
  int OnInvoked(CPrinterManDialog* dialog) const override {
    m_steps(dialog);
    Click(dialog, CPrinterManDialog::ID_XH_BUTTON_CLOSE);
    return wxID_CLOSE;
  }

 private:
  std::function<void(CPrinterManDialog*)> m_steps;
};

TEST(PrintQueueRoad, APrintedDocumentBecomesSeparationsAndThePrinterGoesAgain) {
  if (!g_skip.empty()) GTEST_SKIP() << g_skip;
  const std::string spool = g_cups->SpoolParent() + "/Press1/";

  // Adding the printer in the printer manager.
  wxArrayString queues;
  wxString created;
  wxTEST_DIALOG(Command(ID_XD_MENU_PRINTMAN), InPrinterManager([&](CPrinterManDialog* dialog) {
                  queues = Control<wxChoice>(dialog, CPrinterManDialog::ID_XH_CHOICE_QUEUE)->GetStrings();
                  Control<wxTextCtrl>(dialog, CPrinterManDialog::ID_XH_TEXTCTRL_NAME)->ChangeValue("Press1");
                  Control<wxChoice>(dialog, CPrinterManDialog::ID_XH_CHOICE_QUEUE)->SetStringSelection("Plates");
                  Control<wxComboBox>(dialog, CPrinterManDialog::ID_XH_COMBOBOX_FOLDER)
                      ->ChangeValue(wxString::FromUTF8(spool));
                  Click(dialog, CPrinterManDialog::ID_XH_BUTTON_ADD);
                }),
                MessageBoxSeen(wxID_OK, &created));
  EXPECT_NE(queues.Index("Plates"), wxNOT_FOUND);
  ASSERT_EQ(created, "New printer <Press1> was created!");
  ASSERT_EQ(g_launcher->Starts().size(), 1u);
  EXPECT_EQ(g_launcher->Starts()[0].program, g_cups->Support() + "orvoprnaddc");
  EXPECT_EQ(g_cups->Printers(), std::vector<std::string>{"Press1"});

  // Printing to it: the filter drops the job, the watcher takes it.
  const std::string document = Env().home() + "/in/report.ps";
  guitest::WriteFile(document, TwoPagePostScript());
  const int job = g_cups->Print("Press1", "Bericht M\xC3\xA4rz", document);
  ASSERT_GT(job, 0);
  EXPECT_EQ(g_cups->WaitForJob(job), IPP_JSTATE_COMPLETED) << g_cups->ErrorLog();
  const std::string separations = Jobs() + "Bericht M\xC3\xA4rz.ps[Plates]";
  ASSERT_TRUE(PumpUntil([&] { return FilesEndingIn(separations, ".tif").size() == 4; }, 90s))
      << LogText();
  ASSERT_TRUE(WaitForIdle());
  // Nothing is left in the spool folder once the job is rasterised.
  std::vector<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(spool))
    if (!entry.is_directory()) left.push_back(entry.path().string());
  EXPECT_TRUE(left.empty()) << left.front();

  // Deleting it in the printer manager.
  wxString question;
  wxTEST_DIALOG(Command(ID_XD_MENU_PRINTMAN), InPrinterManager([&](CPrinterManDialog* dialog) {
                  Control<wxListCtrl>(dialog, CPrinterManDialog::ID_XH_LISTCTRL_PRINTERS)
                      ->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                  Click(dialog, CPrinterManDialog::ID_XH_BUTTON_DELETE);
                }),
                MessageBoxSeen(wxID_YES, &question));
  EXPECT_EQ(question, "Delete printer <Press1>?");
  EXPECT_TRUE(g_cups->Printers().empty());
  EXPECT_EQ(guitest::ReadFile(g_cups->Support() + "printerdesc"), "");
}

}  // namespace
