// How a CTarnBox style becomes an alert, and how answers come back,
// through the scripted answerer: no window is involved.
#include "CTarnBox.h"
#include "ScriptedAlertService.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <atomic>
#include <chrono>
#include <thread>

using varnix::AlertLevel;
using varnix::ScriptedAlertService;

namespace {

// Checks both halves of a message box question: turning style bits and button texts into an alert
// request with a table of answers, and bringing a response back out of Ask() as a wx id. The first
// half is table-driven and calls MapTarnBoxQuestion() directly, with no alert service installed.
// The second half runs in a fixture that installs a scripted service and a capturing log target,
// then undoes both. Responses are scripted before Ask() is called, and the last tests call it from
// a worker thread to cover waiting and stopping.
struct StyleCase {
  const char* name;
  long style;
  AlertLevel level;
  const char* defaultTitle;
  const char* alternateTitle;
  const char* otherTitle;
  int answers[3];  // default, alternate, other
};

// GoogleTest finds this overload by argument-dependent lookup, so a failure prints the row's name
// instead of the struct's bytes.
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class TarnBoxStyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(TarnBoxStyleTest, ButtonsTitlesAndAnswers) {
  const StyleCase& c = GetParam();
  TarnBoxQuestion question("message", "caption", c.style);
  // Four distinct letters, so that a wrong title shows which text was picked.
  question.yesText = "Y";
  question.noText = "N";
  question.cancelText = "C";
  question.okText = "O";
  TarnBoxAlert alert = MapTarnBoxQuestion(question);
  EXPECT_EQ(alert.request.level, c.level);
  EXPECT_EQ(alert.request.header, "caption");
  EXPECT_EQ(alert.request.message, "message");
  EXPECT_EQ(alert.request.defaultTitle, c.defaultTitle);
  EXPECT_EQ(alert.request.alternateTitle, c.alternateTitle);
  EXPECT_EQ(alert.request.otherTitle, c.otherTitle);
  // The table is indexed by the alert's response. A slot whose button is absent must hold 0: a
  // plain OK box gives 5100, 0, 0.
  EXPECT_EQ(alert.answers[varnix::eAlertDefault], c.answers[0]);
  EXPECT_EQ(alert.answers[varnix::eAlertAlternate], c.answers[1]);
  EXPECT_EQ(alert.answers[varnix::eAlertOther], c.answers[2]);
  // Dismissing the alert means cancel for every style in the table, even for an OK box that has no
  // cancel button.
  EXPECT_EQ(alert.answers[varnix::eAlertCancelled], wxID_CANCEL);
}

// 0x41a is wxYES_NO (0x0a), wxCANCEL (0x10) and wxICON_QUESTION (0x400); 5100, 5101, 5103 and 5104
// are wxID_OK, wxID_CANCEL, wxID_YES and wxID_NO. wxNO_DEFAULT swaps titles and answers together.
// A yes or no bit alone still brings both buttons, and cancel alone still brings OK.
INSTANTIATE_TEST_SUITE_P(
    Styles, TarnBoxStyleTest,
    ::testing::Values(
        StyleCase{"YesNoCancelQuestion", 0x41a, AlertLevel::Caution, "Y", "N", "C", {5103, 5104, 5101}},
        StyleCase{"YesNoQuestion", 0x40a, AlertLevel::Caution, "Y", "N", "", {5103, 5104, 0}},
        StyleCase{"NoDefault", wxYES_NO | wxNO_DEFAULT, AlertLevel::Plain, "N", "Y", "", {5104, 5103, 0}},
        StyleCase{"NoDefaultWithCancel", wxYES_NO | wxNO_DEFAULT | wxCANCEL, AlertLevel::Plain, "N", "Y", "C",
                  {5104, 5103, 5101}},
        StyleCase{"OnlyYes", wxYES, AlertLevel::Plain, "Y", "N", "", {5103, 5104, 0}},
        StyleCase{"OnlyNo", wxNO, AlertLevel::Plain, "Y", "N", "", {5103, 5104, 0}},
        StyleCase{"NoButtonBits", 0, AlertLevel::Plain, "O", "", "", {5100, 0, 0}},
        StyleCase{"Ok", wxOK, AlertLevel::Plain, "O", "", "", {5100, 0, 0}},
        StyleCase{"OkCancel", wxOK | wxCANCEL, AlertLevel::Plain, "O", "C", "", {5100, 5101, 0}},
        StyleCase{"CancelAlone", wxCANCEL, AlertLevel::Plain, "O", "C", "", {5100, 5101, 0}},
        StyleCase{"Hand", wxOK | wxICON_HAND, AlertLevel::Stop, "O", "", "", {5100, 0, 0}},
        StyleCase{"Information", wxOK | wxICON_INFORMATION, AlertLevel::Note, "O", "", "", {5100, 0, 0}},
        StyleCase{"Exclamation", wxOK | wxICON_EXCLAMATION, AlertLevel::Note, "O", "", "", {5100, 0, 0}},
        StyleCase{"HandBeatsQuestion", wxOK | wxICON_HAND | wxICON_QUESTION, AlertLevel::Stop, "O", "", "",
                  {5100, 0, 0}},
        StyleCase{"ExclamationBeatsHand", wxOK | wxICON_EXCLAMATION | wxICON_HAND, AlertLevel::Note, "O", "",
                  "", {5100, 0, 0}},
        StyleCase{"InformationBeatsQuestion", wxOK | wxICON_INFORMATION | wxICON_QUESTION, AlertLevel::Note,
                  "O", "", "", {5100, 0, 0}}),
    [](const ::testing::TestParamInfo<StyleCase>& info) { return info.param.name; });

TEST(TarnBoxQuestionTest, DefaultTitlesAreTheStandardOnes) {
  TarnBoxQuestion question("m", "c", wxYES_NO | wxCANCEL);
  EXPECT_EQ(question.yesText, "Yes");
  EXPECT_EQ(question.noText, "No");
  EXPECT_EQ(question.cancelText, "Cancel");
  EXPECT_EQ(question.okText, "OK");
}

// Keeps the text of each message that reaches this target, whatever its level, so a test can
// demand silence.
class LogCapture : public wxLog {
 public:
  std::vector<wxString> lines;

 protected:
  void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { lines.push_back(text); }
};

class TarnBoxAskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service = std::make_shared<ScriptedAlertService>();
    varnix::InstallAlertService(service);
    log = new LogCapture;
    // wxLog hands back the target it replaces and leaves its ownership to the caller, so it is
    // kept for TearDown().
    previousLog = wxLog::SetActiveTarget(log);
  }
  void TearDown() override {
    varnix::InstallAlertService(nullptr);
    // The old target goes back before the capture is deleted; otherwise wxLog would be left
    // holding a dangling pointer.
    wxLog::SetActiveTarget(previousLog);
    delete log;
  }
  std::shared_ptr<ScriptedAlertService> service;
  LogCapture* log = nullptr;
  wxLog* previousLog = nullptr;
};

TEST_F(TarnBoxAskTest, AnswersFollowTheResponse) {
  TarnBoxQuestion question("Printer in the alarm state:\npaper JAM!\n", "Printer Error", 0x40a);
  question.yesText = "Retry";
  question.noText = "Abort";
  // Scripted responses are used up in order, one for each Ask() below.
  service->Script({ScriptedAlertService::Respond(varnix::eAlertDefault),
                   ScriptedAlertService::Respond(varnix::eAlertAlternate),
                   ScriptedAlertService::Respond(varnix::eAlertCancelled)});
  EXPECT_EQ(question.Ask(), wxID_YES);
  EXPECT_EQ(question.Ask(), wxID_NO);
  EXPECT_EQ(question.Ask(), wxID_CANCEL);
  ASSERT_EQ(service->AskedCount(), 3u);
  varnix::AlertRequest asked = service->Asked()[0];
  EXPECT_EQ(asked.header, "Printer Error");
  EXPECT_EQ(asked.defaultTitle, "Retry");
  EXPECT_EQ(asked.alternateTitle, "Abort");
  EXPECT_EQ(asked.level, AlertLevel::Caution);
}

TEST_F(TarnBoxAskTest, FailureToAskIsCancelAndNothingIsLogged) {
  service->Script({ScriptedAlertService::Fail()});
  TarnBoxQuestion question("m", "Printer Error", 0x40a);
  EXPECT_EQ(question.Ask(), wxID_CANCEL);
  // Flushing first brings out messages that wxLog still buffers, such as those from other threads,
  // so an empty list really means silence.
  wxLog::FlushActive();
  EXPECT_TRUE(log->lines.empty());
}

TEST_F(TarnBoxAskTest, WorkerThreadAsksThroughTheService) {
  service->Script({ScriptedAlertService::Respond(varnix::eAlertAlternate)});
  int answer = 0;
  std::thread worker([&] {
    TarnBoxQuestion question("m", "c", 0x40a);
    answer = question.Ask();
  });
  // join() orders the worker's write before the read below, so a plain int is enough here.
  worker.join();
  EXPECT_EQ(answer, wxID_NO);
}

TEST_F(TarnBoxAskTest, UnansweredQuestionEndsWhenTheThreadMustStop) {
  service->Script({ScriptedAlertService::Never()});
  std::atomic<bool> stop{false};
  std::atomic<int> answer{0};
  std::thread worker([&] {
    // Registered on the worker's own stack, so the check applies to that thread and ends with it.
    varnix::AlertStopCheck check([&] { return stop.load(); });
    answer = TarnBoxQuestion("m", "Printer Error", 0x40a).Ask();
  });
  // Once asked, the worker waits for good: no answer comes until it stops.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // The time limit keeps a question that is never asked from hanging the test. The checks that
  // follow are EXPECT, not ASSERT, because returning before join() would destroy a joinable thread
  // and terminate the process.
  while (service->AskedCount() == 0 && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(service->AskedCount(), 1u);
  EXPECT_EQ(answer, 0);
  stop = true;
  worker.join();
  EXPECT_EQ(answer, wxID_CANCEL);
  // stop is still true here, so a check shared between threads would report true.
  EXPECT_FALSE(varnix::AlertStopRequested());  // the check belonged to the worker
}

}  // namespace
