// Bad input met by an unattended application: it goes on, and says so in
// its log, instead of stopping behind a box that waits for a click.
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/toplevel.h>

#include "AppTestSupport.h"
#include "QueueDocument.h"
#include "RipApp.h"

namespace {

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
