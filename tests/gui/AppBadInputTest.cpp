// Bad input met by an unattended application: it goes on, and says so in
// its log, instead of stopping behind a box that waits for a click.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/debug.h>
#include <wx/toplevel.h>

#include "AppTestSupport.h"
#include "QueueDocument.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "RipFrameIds.h"
#include "SharedFolderCheck.h"
#include "TestUsers.h"

namespace {

namespace fs = std::filesystem;
using apptest::Env;

apptest::ScenarioRegistration badInputScenario("BadInput", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      guitest::WriteFile(env.support() + "Queues/Repeats.ini",
                         "[Queue]\nDescription=test\n[Separations]\nCount=1\n"
                         "[Separation_0]\nInk_Name=First\n"
                         "[Separation_0]\nInk_Name=Second\n"
                         "[Separation_0]\nInk_Name=Third\n");
      apptest::WriteSettings(env.home(), "[DEBUG]\nEnablePrinterScanThread=0\n");
    },
    nullptr});

std::string LogText() { return guitest::ReadFile(Env().home() + "/Varnix.log"); }

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(BadInput, AQueueFileWithRepeatedSectionsStartsWithItsFirstOnes) {
  CQueueDocument* queue = wxGetApp().FindQueue("Repeats");
  ASSERT_NE(queue, nullptr);
  ASSERT_EQ(queue->GetInksCount(), 1);
  EXPECT_EQ(queue->GetSeparations()->Item(0)->GetData()->m_name, "First");
  EXPECT_EQ(Count(LogText(), "repeats an earlier one and is not read"), 2u) << LogText();
}

// ---- names a member chose ------------------------------------------------------------

// A queue is named by its file, which any member of the group may name as
// it likes: the main window's queue choice and the log show the name with
// its control characters escaped.
const std::string kForgingQueue = "evil\n12:00:00: Ripping done!\x1b[2J";

apptest::ScenarioRegistration queueNamesScenario("QueueNames", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      for (const std::string& name : {std::string("Plain"), std::string("back\\slash"), kForgingQueue})
        apptest::WriteQueue(env.support(), name + ".ini");
      fs::create_directories(env.support() + "Queues/sub\nfolder");
      apptest::WriteSettings(env.home(), "[Main]\nLastQueue=Plain\n[DEBUG]\nEnablePrinterScanThread=0\n");
    },
    nullptr});

TEST(QueueNames, TheQueueChoiceAndTheLogShowQueueNamesEscaped) {
  wxChoice* choice = apptest::FrameControl<wxChoice>(ID_XD_CHOICE_QUEUE);
  wxArrayString shown;
  for (const char* name : {"Plain", "back\\\\slash", "evil\\n12:00:00: Ripping done!\\x1b[2J"}) shown.Add(name);
  EXPECT_EQ(shown, choice->GetStrings());
  EXPECT_EQ(0, choice->GetSelection());

  // The escaped item stands for the queue of the name as it is.
  choice->SetSelection(2);
  wxCommandEvent chosen(wxEVT_CHOICE, ID_XD_CHOICE_QUEUE);
  chosen.SetInt(2);
  chosen.SetEventObject(choice);
  apptest::MainFrame().ProcessWindowEvent(chosen);
  EXPECT_EQ(wxString::FromUTF8(kForgingQueue), wxGetApp().GetCurrentQueueName());
  apptest::MainFrame().ReloadQueueList();
  EXPECT_EQ(2, choice->GetSelection()) << "the current queue is found again by itself";

  wxLog::FlushActive();
  const std::string log = LogText();
  EXPECT_NE(log.find("<sub\\nfolder> (not read: only the files directly in the folder are)"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("\n12:00:00: Ripping done!"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
}

// ---- what one member of the shared group plants for every other --------------------

// Another member's work in the shared queue folder, for everybody's next
// start: two links back to the folder (a recursive read never ended), a
// queue in a folder of its own that would override the one its owner keeps
// read-only, a sparse queue file of a gigabyte (read whole, it took the
// memory), and a link under a queue's name to a file of the RIP's user.
std::string g_plantedBy;

void PlantInTheQueueFolder(guitest::TestEnvironment& env) {
  const std::string queues = env.support() + "Queues";
  guitest::WriteFile(env.home() + "/important.txt", "the RIP user's own");
  const std::string plant = "cd '" + queues + "' && ln -s . a && ln -s . b && mkdir A && "
                            "printf '[Queue]\\nDescription=test\\n[PrintParameters]\\nNegate=1\\nMirror=1\\n' "
                            "> A/Default.ini && truncate -s 1G Big.ini && ln -s '" + env.home() +
                            "/important.txt' Shop.ini";
  std::string why;
  const std::optional<TestUser> member = DesktopTestUser(&why);
  const struct group* shared = getgrnam(twSharedGroupName().utf8_str());
  if (member && shared) {
    // The shared folder as the install makes it, reachable for the member.
    for (const std::string& folder : {fs::path(env.support()).parent_path().parent_path().string(), env.support()})
      chmod(folder.c_str(), 0755);
    chown(queues.c_str(), 0, shared->gr_gid);
    chmod(queues.c_str(), 02775);
    const RunResult run = RunAsUser(*member, {"/bin/sh", "-c", plant});
    if (run.status != 0) throw std::runtime_error("planting failed: " + run.output);
    g_plantedBy = member->name;
  } else {
    if (std::system(plant.c_str()) != 0) throw std::runtime_error("planting failed");
    g_plantedBy = "the test's own user (" + why + ")";
  }
}

apptest::ScenarioRegistration plantedQueuesScenario("PlantedQueues", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      apptest::WriteQueue(env.support(), "Default.ini");
      apptest::WriteSettings(env.home(), "[DEBUG]\nEnablePrinterScanThread=0\n");
      PlantInTheQueueFolder(env);
    },
    nullptr});

// The test runs once start-up has ended with the window shown.
TEST(PlantedQueues, TheRipStartsWithTheQueuesOfTheFolderItselfAndNamesWhatItPassedOver) {
  SCOPED_TRACE("planted by " + g_plantedBy);
  EXPECT_TRUE(apptest::MainFrame().IsShown());
  const std::string queues = Env().support() + "Queues/";
  CQueueDocumentList* list = wxGetApp().GetQueuesDocumentsList();
  ASSERT_EQ(list->GetCount(), 1u);
  const CQueueDocument* queue = list->GetFirst()->GetData();
  EXPECT_EQ(queue->GetPath(), queues + "Default.ini");
  EXPECT_FALSE(queue->GetNegate());
  EXPECT_FALSE(queue->GetMirror());
  EXPECT_EQ(guitest::ReadFile(Env().home() + "/important.txt"), "the RIP user's own");

  wxLog::FlushActive();
  const std::string log = LogText();
  // One line for what the listing passed over; a and b are not named like
  // queues.
  const std::string line = "The folder <" + queues + "> passes over 3 of its entries: <A> (not read: only the files "
                           "directly in the folder are); <Shop.ini> (symbolic links are not read here, only files); "
                           "<Big.ini> (it holds 1073741824 bytes, more than such a file ever holds (at most 4194304)).";
  EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// A queue folder of the user's own holding no file but the user's own link
// under the default queue's name: the listing passes the link over, and
// the default queue made in its place would be saved through it, over the
// queue the link leads to.
const std::string kKeptQueue =
    "[Queue]\nDescription=kept\n[Separations]\nCount=0\n[PrintParameters]\nNegate=1\n";

std::string KeptQueue(const std::string& home) { return home + "/kept/Default.ini"; }

apptest::ScenarioRegistration linkedDefaultScenario("LinkedDefault", apptest::Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      const std::string queues = env.support() + "Queues";
      fs::create_directories(queues);
      fs::permissions(queues, fs::perms(0755));
      guitest::WriteFile(KeptQueue(env.home()), kKeptQueue);
      fs::create_symlink(KeptQueue(env.home()), queues + "/Default.ini");
      apptest::WriteSettings(env.home(), "[DEBUG]\nEnablePrinterScanThread=0\n");
    },
    [](guitest::TestEnvironment& env) {
      const bool kept = guitest::ReadFile(KeptQueue(env.home())) == kKeptQueue;
      if (!kept) std::cerr << "the linked queue changed by the end: " << guitest::ReadFile(KeptQueue(env.home()));
      return kept;
    }});

TEST(LinkedDefault, NoDefaultQueueIsSavedOverWhatIsInItsPlace) {
  EXPECT_TRUE(apptest::MainFrame().IsShown());
  EXPECT_EQ(guitest::ReadFile(KeptQueue(Env().home())), kKeptQueue);
  EXPECT_EQ(wxGetApp().GetQueuesDocumentsList()->GetCount(), 0u);
  wxLog::FlushActive();
  const std::string line =
      "The default queue is not created: something is in its place, <" + Env().support() + "Queues/Default.ini>.";
  EXPECT_NE(LogText().find(line), std::string::npos) << LogText();
}

// Routes an assertion as the toolkit's own handler does, to the
// application, in place of the tests' handler that fails the test.
class AssertionsToTheApplication {
 public:
  AssertionsToTheApplication()
      : m_previous(wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                                         const wxString& cond, const wxString& msg) {
          wxTheApp->OnAssertFailure(file.wc_str(), line, func.wc_str(), cond.wc_str(), msg.wc_str());
        })) {}
  ~AssertionsToTheApplication() { wxSetAssertHandler(m_previous); }

 private:
  wxAssertHandler_t m_previous;
};

TEST(BadInput, AnAssertionInANormalRunIsLoggedAndShowsNoWindow) {
  const size_t windows = wxTopLevelWindows.GetCount();
  {
    AssertionsToTheApplication route;
    wxFAIL_MSG("checked on the main thread");
    std::thread worker([] { wxFAIL_MSG("checked on a worker thread"); });
    worker.join();
  }
  apptest::Pump();
  const std::string log = LogText();
  EXPECT_NE(log.find("Internal check failed"), std::string::npos) << log;
  EXPECT_NE(log.find("checked on the main thread"), std::string::npos) << log;
  EXPECT_NE(log.find("checked on a worker thread"), std::string::npos) << log;
  EXPECT_EQ(wxTopLevelWindows.GetCount(), windows);
}

}  // namespace
