// The main window at its default size: every control in view, room in the
// Tasks List for several rows, and a start without the toolkit's warnings
// on standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>

#include "AppTestSupport.h"
#include "ControlsInView.h"
#include "RipFrameIds.h"

namespace {

using apptest::Scenario;
using apptest::ScenarioRegistration;

// Standard error of the whole run goes into a file, from before the toolkit
// starts to after it has ended.
int savedStandardError = -1;

std::string ErrorsFile(guitest::TestEnvironment& env) { return env.home() + "/stderr.txt"; }

ScenarioRegistration defaultSize("MainWindowInView", Scenario{
    {},
    [](guitest::TestEnvironment& env) {
      guitest::WriteFile(ErrorsFile(env), "");
      std::fflush(stderr);
      savedStandardError = dup(STDERR_FILENO);
      const int file = open(ErrorsFile(env).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      dup2(file, STDERR_FILENO);
      close(file);
    },
    [](guitest::TestEnvironment& env) {
      std::fflush(stderr);
      dup2(savedStandardError, STDERR_FILENO);
      close(savedStandardError);
      const std::string errors = guitest::ReadFile(ErrorsFile(env));
      // Shown again for whoever reads the test's output.
      std::fputs(errors.c_str(), stderr);
      bool clean = true;
      for (const char* warning : {"Gtk-CRITICAL", "Gtk-WARNING", "GLib-GObject-CRITICAL"}) {
        if (errors.find(warning) != std::string::npos) {
          std::fprintf(stderr, "after exit: the run printed %s\n", warning);
          clean = false;
        }
      }
      return clean;
    }});

TEST(MainWindowInView, EveryControlAtTheDefaultSize) {
  wxWindow& frame = apptest::MainWindow();
  EXPECT_EQ(wxSize(720, 520), frame.GetSize());
  // Every page of both notebooks, each beside the first page of the other.
  for (int id : {ID_NOTEBOOK_LEFT, ID_NOTEBOOK_RIGHT}) {
    auto* notebook = apptest::FrameControl<wxNotebook>(id);
    for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
      notebook->SetSelection(page);
      apptest::Pump();
      layouttest::ControlsInView view(
          &frame, "main window, page \"" + std::string(notebook->GetPageText(page).utf8_str()) + "\"");
      // The queue and printer choices show names of any length.
      view.IgnoreWidthOf(ID_XD_CHOICE_QUEUE);
      view.IgnoreWidthOf(ID_XD_CHOICE_PRINTER);
      view.CheckAll();
      std::string lines;
      for (const std::string& line : view.Failures()) lines += "\n  " + line;
      EXPECT_TRUE(view.Failures().empty()) << lines;
    }
    notebook->SetSelection(0);
    apptest::Pump();
  }
}

TEST(MainWindowInView, TheTasksListHasRoomForSeveralRows) {
  EXPECT_EQ(wxSize(720, 520), apptest::MainWindow().GetSize());
  auto* tasks = apptest::FrameControl<wxListCtrl>(ID_XD_LISTCTRL_QUEUE);
  apptest::Pump();
  layouttest::SavePicture(&apptest::MainWindow(), "main-window");
  EXPECT_GE(tasks->GetCountPerPage(), 4) << "the list is " << tasks->GetClientSize().y << " px high";
}

}  // namespace
