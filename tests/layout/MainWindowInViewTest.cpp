// The main window at its first-start size, in English and in German: every
// control in view, every tool in the toolbar (none in its overflow menu),
// every notebook tab in view, status texts that can be read, every column
// of the Tasks List in view and room in it for several rows, and a start
// without the toolkit's warnings on standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/toolbar.h>
#include <wx/tooltip.h>

#include "AppTestSupport.h"
#include "ControlsInView.h"
#include "RipApp.h"
#include "RipFrame.h"
#include "RipFrameIds.h"
#include "SmallControls.h"
#include "ThreadEvents.h"

namespace {

using apptest::Scenario;
using apptest::ScenarioRegistration;

// Standard error of the whole run goes into a file, from before the toolkit
// starts to after it has ended.
int savedStandardError = -1;

std::string ErrorsFile(guitest::TestEnvironment& env) { return env.home() + "/stderr.txt"; }

void CaptureStandardError(guitest::TestEnvironment& env) {
  guitest::WriteFile(ErrorsFile(env), "");
  std::fflush(stderr);
  savedStandardError = dup(STDERR_FILENO);
  const int file = open(ErrorsFile(env).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  dup2(file, STDERR_FILENO);
  close(file);
}

bool StandardErrorIsClean(guitest::TestEnvironment& env) {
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
}

// The status thread stays off: the test shows the status texts itself.
ScenarioRegistration english("MainWindowInView", Scenario{{"-n"}, CaptureStandardError, StandardErrorIsClean});

ScenarioRegistration german("MainWindowInViewGerman", Scenario{
    {"-n"},
    [](guitest::TestEnvironment& env) {
      apptest::WriteSettings(env.home(),
                             "[Settings]\nLastPath=" + std::to_string(wxLANGUAGE_GERMAN) + "\n");
      CaptureStandardError(env);
    },
    StandardErrorIsClean});

// The font of many desktops, larger than GTK's own default (10 points) that
// the test display has: both tabs of the left notebook stay in view.
void UseTheDesktopFont(CRipApp&) {
  g_object_set(gtk_settings_get_default(), "gtk-font-name", "Sans 12", nullptr);
}

ScenarioRegistration desktopFont("MainWindowInViewDesktopFont", Scenario{
    {"-n"},
    CaptureStandardError,
    StandardErrorIsClean,
    UseTheDesktopFont});

ScenarioRegistration germanDesktopFont("MainWindowInViewGermanDesktopFont", Scenario{
    {"-n"},
    [](guitest::TestEnvironment& env) {
      apptest::WriteSettings(env.home(),
                             "[Settings]\nLastPath=" + std::to_string(wxLANGUAGE_GERMAN) + "\n");
      CaptureStandardError(env);
    },
    StandardErrorIsClean,
    UseTheDesktopFont});

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// ---- what GTK shows ------------------------------------------------------------

// The GTK tool bar inside the toolkit's tool bar window.
GtkToolbar* GtkToolbarOf(GtkWidget* widget) {
  if (GTK_IS_TOOLBAR(widget)) return GTK_TOOLBAR(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkToolbar* found = nullptr;
  for (GList* child = children; child && !found; child = child->next)
    found = GtkToolbarOf(GTK_WIDGET(child->data));
  g_list_free(children);
  return found;
}

// Whether GTK draws the widget: not moved into an overflow menu or
// scrolled out of a notebook's tab row.
bool Drawn(GtkWidget* widget) {
  return gtk_widget_get_child_visible(widget) && gtk_widget_get_mapped(widget);
}

// ---- the checks, for each language ------------------------------------------------

void EveryControlAtTheDefaultSize(const std::string& language) {
  wxWindow& frame = apptest::MainWindow();
  EXPECT_EQ(wxSize(720, 520), frame.GetSize());
  // Every page of both notebooks, each beside the first page of the other.
  for (int id : {ID_NOTEBOOK_LEFT, ID_NOTEBOOK_RIGHT}) {
    auto* notebook = apptest::FrameControl<wxNotebook>(id);
    for (size_t page = 0; page < notebook->GetPageCount(); ++page) {
      notebook->SetSelection(page);
      apptest::Pump();
      layouttest::ControlsInView view(&frame, "main window, page \"" + Utf8(notebook->GetPageText(page)) + "\"");
      // The queue and printer choices show names of any length; the status
      // fields shorten what does not fit (checked below).
      for (int field : {ID_XD_CHOICE_QUEUE, ID_XD_CHOICE_PRINTER, ID_TEXT_RIP_STATUS, ID_TEXT_PRINTER_ID,
                        ID_TEXT_PRINTER_STATUS})
        view.IgnoreWidthOf(field);
      view.CheckAll();
      layouttest::SavePicture(&frame, "main-window-" + language + "-" + std::to_string(id) + "-" +
                                          std::to_string(page));
      std::string lines;
      for (const std::string& line : view.Failures()) lines += "\n  " + line;
      EXPECT_TRUE(view.Failures().empty()) << lines;
    }
    notebook->SetSelection(0);
    apptest::Pump();
  }
}

// Run and Hold show the current mode and Exit is at hand: no tool goes into
// the toolbar's overflow menu, and no page's tab is scrolled out of view.
void EveryToolAndTabIsInView() {
  wxToolBar* toolbar = apptest::MainFrame().GetToolBar();
  ASSERT_NE(nullptr, toolbar);
  GtkToolbar* bar = GtkToolbarOf(toolbar->GetHandle());
  ASSERT_NE(nullptr, bar);
  ASSERT_EQ(int(toolbar->GetToolsCount()), gtk_toolbar_get_n_items(bar));
  for (int item = 0; item < gtk_toolbar_get_n_items(bar); ++item) {
    const wxToolBarToolBase* tool = toolbar->GetToolByPos(item);
    EXPECT_TRUE(Drawn(GTK_WIDGET(gtk_toolbar_get_nth_item(bar, item))))
        << "tool " << item << " \"" << Utf8(tool->GetLabel()) << "\" is in the overflow menu";
  }
  for (int id : {ID_NOTEBOOK_LEFT, ID_NOTEBOOK_RIGHT}) {
    auto* notebook = apptest::FrameControl<wxNotebook>(id);
    GtkNotebook* pages = GTK_NOTEBOOK(notebook->GetHandle());
    for (int page = 0; page < gtk_notebook_get_n_pages(pages); ++page) {
      GtkWidget* tab = gtk_notebook_get_tab_label(pages, gtk_notebook_get_nth_page(pages, page));
      EXPECT_TRUE(Drawn(tab)) << "the tab \"" << Utf8(notebook->GetPageText(page)) << "\" is out of view";
    }
  }
}

// The width a field needs to show the text whole.
int WidthFor(wxTextCtrl* field, const wxString& text) {
  wxClientDC dc(field);
  dc.SetFont(field->GetFont());
  return field->GetSizeFromTextSize(dc.GetTextExtent(text).x).x;
}

// The status texts of the job road as the threads report them: each field
// shows its text whole where it fits, or shortened in the middle to the
// field's width, and always has the whole text as its tool tip. The
// printer's own messages fit whole.
void StatusTextsCanBeRead(const std::string& language) {
  CRipFrame& frame = apptest::MainFrame();
  const wxString jobPath =
      wxString::FromUTF8(apptest::Env().home()) + "/VarnixJobs/Spring catalogue, cover and back.pdf";
  const struct {
    int event;
    int field;
    wxString text;
    bool whole;  // must be shown whole at the default size
  } cases[] = {
      {ID_RIP_STATUS_OUT, ID_TEXT_RIP_STATUS, wxString::Format(_("Ripping <%s>"), jobPath), false},
      {ID_RIP_STATUS_OUT, ID_TEXT_RIP_STATUS, _("Aborting..."), true},
      {ID_SCAN_PRINTER_ID, ID_TEXT_PRINTER_ID, _("Printer switched off or not connected."), true},
      {ID_SCAN_PRINTER_ID, ID_TEXT_PRINTER_ID, "Varnix 100i [S/N:VX100-0001]", true},
      {ID_SCAN_STATUS_OUT, ID_TEXT_PRINTER_STATUS, _("Waiting for a printer..."), true},
      {ID_SCAN_STATUS_OUT, ID_TEXT_PRINTER_STATUS, _("There is unprocessed data."), true},
      {ID_SCAN_STATUS_OUT, ID_TEXT_PRINTER_STATUS,
       wxString::Format(_("Waiting for a printer... Return Code: %d, %d, Command#: %d"), -7, 0, 12),
       false},
  };
  for (const auto& c : cases) {
    PostThreadEvent(&frame, c.event, c.text, 0, nullptr);
    apptest::Pump();
    auto* field = apptest::FrameControl<CStatusField>(c.field);
    const wxString shown = field->GetValue();
    ASSERT_NE(nullptr, field->GetToolTip()) << Utf8(c.text);
    EXPECT_EQ(c.text, field->GetToolTip()->GetTip());
    EXPECT_LE(WidthFor(field, shown), field->GetSize().x) << Utf8(shown) << " does not fit";
    if (c.whole || WidthFor(field, c.text) <= field->GetSize().x) {
      EXPECT_EQ(c.text, shown) << "shown whole in " << field->GetSize().x << " px";
    } else {
      // Shortened in the middle: its beginning and its end stay.
      EXPECT_LT(shown.length(), c.text.length()) << Utf8(shown);
      EXPECT_EQ(c.text.Left(4), shown.Left(4));
      EXPECT_EQ(c.text.Right(4), shown.Right(4));
    }
  }
  layouttest::SavePicture(&frame, "main-window-" + language + "-status");
}

// Every column title of the Tasks List is in view and readable.
void TheTasksListShowsEveryColumn() {
  // What a column title takes beside its text.
  const int kTitleMargins = 12;
  auto* tasks = apptest::FrameControl<wxListCtrl>(ID_XD_LISTCTRL_QUEUE);
  // Room for a vertical scroll bar, which several rows bring.
  const int room = tasks->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, tasks);
  int total = 0;
  wxClientDC dc(tasks);
  dc.SetFont(tasks->GetFont());
  for (int column = 0; column < tasks->GetColumnCount(); ++column) {
    wxListItem item;
    item.SetMask(wxLIST_MASK_TEXT);
    tasks->GetColumn(column, item);
    const int width = tasks->GetColumnWidth(column);
    EXPECT_GE(width, dc.GetTextExtent(item.GetText()).x + kTitleMargins)
        << "the title \"" << Utf8(item.GetText()) << "\"";
    total += width;
  }
  EXPECT_LE(total, room) << "the columns take " << total << " px of " << room;
}

void TheTasksListHasRoomForSeveralRows(const std::string& language) {
  EXPECT_EQ(wxSize(720, 520), apptest::MainWindow().GetSize());
  auto* tasks = apptest::FrameControl<wxListCtrl>(ID_XD_LISTCTRL_QUEUE);
  apptest::Pump();
  layouttest::SavePicture(&apptest::MainWindow(), "main-window-" + language);
  EXPECT_GE(tasks->GetCountPerPage(), 4) << "the list is " << tasks->GetClientSize().y << " px high";
}

TEST(MainWindowInView, EveryControlAtTheDefaultSize) { EveryControlAtTheDefaultSize("en"); }
TEST(MainWindowInView, EveryToolAndTabIsInView) { EveryToolAndTabIsInView(); }
TEST(MainWindowInView, StatusTextsCanBeRead) { StatusTextsCanBeRead("en"); }
TEST(MainWindowInView, TheTasksListShowsEveryColumn) { TheTasksListShowsEveryColumn(); }
TEST(MainWindowInView, TheTasksListHasRoomForSeveralRows) { TheTasksListHasRoomForSeveralRows("en"); }

TEST(MainWindowInViewDesktopFont, EveryToolAndTabIsInView) { EveryToolAndTabIsInView(); }
TEST(MainWindowInViewGermanDesktopFont, EveryToolAndTabIsInView) { EveryToolAndTabIsInView(); }

TEST(MainWindowInViewGerman, EveryControlAtTheDefaultSize) { EveryControlAtTheDefaultSize("de"); }
TEST(MainWindowInViewGerman, EveryToolAndTabIsInView) { EveryToolAndTabIsInView(); }
TEST(MainWindowInViewGerman, StatusTextsCanBeRead) { StatusTextsCanBeRead("de"); }
TEST(MainWindowInViewGerman, TheTasksListShowsEveryColumn) { TheTasksListShowsEveryColumn(); }
TEST(MainWindowInViewGerman, TheTasksListHasRoomForSeveralRows) { TheTasksListHasRoomForSeveralRows("de"); }

}  // namespace
