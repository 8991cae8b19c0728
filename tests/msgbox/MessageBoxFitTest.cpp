// The longest texts the programs show in message boxes, each shown the way
// its program shows it, on the screen the test runs on (the smallest the
// programs support, 1024x768, and a common one): every line of the text
// lies within the box, the box within the screen, and the text can be
// selected and copied whole. A text too long for any screen scrolls. Each
// box is kept as a picture (artifacts/message-boxes/ in the build folder).
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <functional>
#include <optional>
#include <string>

#include "CTarnBox.h"
#include "CUniversalBox.h"
#include "CleanApp.h"
#include "GuiTestSupport.h"
#include "KeyPresser.h"
#include "MessageBoxDialog.h"
#include "MessageText.h"
#include "PrinterManLogic.h"
#include "PrivilegedLauncher.h"
#include "ToolkitDialogs.h"
#include "Uninstaller.h"

namespace {

// What a box showed once it was on the screen with its text laid out.
struct Shown {
  wxRect screen;
  wxRect box;
  wxRect inside;  // the box's client area
  wxRect text;
  wxString value;
  wxString selected;  // all of the text, selected
  bool editable = true;
  bool scrollsDown = false;
  bool scrollsAcross = false;
  int xWidth = 0;  // of an "x" in the text's font
  int lineHeight = 0;
  int measured = 0;  // the width of the text the looker was given
};

CMessageText* TextOf(wxWindow* box) {
  for (wxWindow* child : box->GetChildren())
    if (auto* text = dynamic_cast<CMessageText*>(child)) return text;
  return nullptr;
}

// Whether the text view needs scrolling in that direction to show it all.
bool Scrolls(GtkAdjustment* adjustment) {
  return gtk_adjustment_get_upper(adjustment) > gtk_adjustment_get_page_size(adjustment) + 0.5;
}

// The screen's pixels where rect lies, as a PNG file in the artefacts.
void KeepPicture(const wxRect& rect, const std::string& name) {
  const wxString folder = wxString(VARNIX_ARTIFACT_DIR) + "/message-boxes";
  wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width,
                                               rect.height);
  ASSERT_NE(nullptr, shot) << name;
  const std::string path = std::string(folder.utf8_str()) + "/" + name + ".png";
  EXPECT_TRUE(gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr)) << path;
  g_object_unref(shot);
}

// Looks at the next message box shown, once it is on the screen and GTK
// has laid its text out, keeps its picture and closes it.
class BoxLooker : public wxModalDialogHook {
 public:
  // measure: a text whose width in the box's font the look records.
  explicit BoxLooker(std::string picture, wxString measure = wxString())
      : m_picture(std::move(picture)), m_measure(std::move(measure)) {
    Register();
  }
  ~BoxLooker() override { Unregister(); }
  std::optional<Shown> shown;

 protected:
  int Enter(wxDialog* dialog) override {
    // The toolkit's own box passes on to the program's, which has a text.
    CMessageText* text = TextOf(dialog);
    if (!text) return wxID_NONE;
    m_drawn = false;
    g_signal_connect_after(TextView(text), "draw", G_CALLBACK(&BoxLooker::OnDrawn), this);
    dialog->Bind(wxEVT_IDLE, [this, dialog](wxIdleEvent& event) { Look(dialog, event); });
    return wxID_NONE;
  }
  void Exit(wxDialog*) override {}

 private:
  void Look(wxDialog* box, wxIdleEvent& event) {
    event.Skip();  // for the other lookers
    if (shown || !box->IsModal()) return;
    // Drawn, the text is laid out; the picture shows it at the next idle
    // time, once GTK has handed the frame to the X server.
    if (!m_drawn) {
      event.RequestMore();
      return;
    }
    CMessageText* text = TextOf(box);
    g_signal_handlers_disconnect_by_data(TextView(text), this);
    Shown look;
    look.screen = wxDisplay(box).GetGeometry();
    look.box = box->GetScreenRect();
    look.inside = wxRect(box->ClientToScreen(wxPoint(0, 0)), box->GetClientSize());
    look.text = text->GetScreenRect();
    look.value = text->GetValue();
    text->SelectAll();
    look.selected = text->GetStringSelection();
    look.editable = text->IsEditable();
    GtkScrolledWindow* scrolled = GTK_SCROLLED_WINDOW(text->GetHandle());
    look.scrollsDown = Scrolls(gtk_scrolled_window_get_vadjustment(scrolled));
    look.scrollsAcross = Scrolls(gtk_scrolled_window_get_hadjustment(scrolled));
    look.xWidth = text->GetTextExtent("x").x;
    look.lineHeight = text->GetTextExtent("Ag").y;
    look.measured = text->GetTextExtent(m_measure).x;
    shown = look;
    KeepPicture(look.box, m_picture);
    box->EndModal(wxID_OK);
  }

  static GtkWidget* TextView(CMessageText* text) { return gtk_bin_get_child(GTK_BIN(text->GetHandle())); }
  static gboolean OnDrawn(GtkWidget*, cairo_t*, gpointer looker) {
    static_cast<BoxLooker*>(looker)->m_drawn = true;
    return FALSE;
  }

  std::string m_picture;
  wxString m_measure;
  bool m_drawn = false;
};

std::string ScreenName() {
  const wxRect screen = wxDisplay(0u).GetGeometry();
  return std::to_string(screen.width) + "x" + std::to_string(screen.height);
}

wxString LongFolder(size_t length) {
  wxString path = "/home/operator/VarnixJobs";
  while (path.length() < length) path += "/Auftrag-" + wxString::Format("%03zu", path.length());
  return path;
}

// The uninstaller's closing message when pkexec is missing: what stayed,
// and the commands to run as root.
wxString UninstallerClosing(size_t stayed) {
  CleanOutcome outcome;
  outcome.notRemoved.Add("Printer Press1");
  outcome.notRemoved.Add("Printer Offset Plates");
  for (size_t i = 0; i < stayed; ++i)
    outcome.notRemoved.Add(wxString::Format("/usr/share/varnixrip/Support/Queues/Offset Plates %zu.ini", i));
  outcome.rootCommands = {"'/usr/share/varnixrip/Support/orvoprnremc' Press1 'Offset Plates'",
                          "/usr/lib/x86_64-linux-gnu/varnixrip/rmqueues",
                          "/usr/lib/x86_64-linux-gnu/varnixrip/rmprog"};
  return twClosingMessage(outcome);
}

// The Printers Manager's failure when pkexec is missing, in German.
wxString PrinterManagerWithoutPkexec() {
  const guitest::LanguageScope german("de");
  varnix::LaunchResult result;
  result.pkexecMissing = true;
  const std::string program = "/usr/share/varnixrip/Support/orvoprnremc";
  return wxString::Format(_("Unable to delete printer <%s>."), "Offset Plates") + "\n\n" +
         CPrinterManLogic::ToolReason(result, "orvoprnremc",
                                      varnix::RootCommand(program, {"Offset Plates"}));
}

struct FitCase {
  const char* name;
  wxString message;
  // How the program shows it.
  std::function<void(const wxString& message)> show;
  bool prose;    // words only: the lines wrap at a readable width
  bool scrolls;  // taller than any screen: the text scrolls
};

void AsToolkitBox(const wxString& message) {
  wxMessageBox(message, "uninstall", wxOK | wxICON_WARNING);
}

void AsPrintersManagerFailure(const wxString& message) {
  wxMessageBox(message, "Drucker verwalten", wxOK | wxICON_ERROR);
}

void AsQuestion(const wxString& message) {
  CTarnBox question(nullptr, message, "Varnix RIP", wxYES_NO | wxICON_QUESTION, wxDefaultPosition);
  question.SetButtonText_Yes("Delete from Disk");
  question.ShowModal();
}

void AsUniversalBox(const wxString& message) {
  CUniversalBox box(nullptr, message, "Varnix RIP", wxOK | wxICON_WARNING);
  box.ShowModal();
}

class MessageBoxFit : public testing::Test {
 protected:
  void SetUp() override {
    CToolkitDialogs::Install();
    varnix::InstallAlertService(std::make_shared<varnix::WxAlertService>());
  }
  void TearDown() override { varnix::InstallAlertService(nullptr); }
};

TEST_F(MessageBoxFit, EveryLineOfTheLongestMessagesIsShownWithinTheScreen) {
  const wxString pathMessage = wxString::Format("Unable to load the queue:\n<%s>.", LongFolder(180) + "/Offset.ini");
  const wxString endlessPath = wxString::Format("Unable to delete the folder <%s>!", LongFolder(600));
  const FitCase cases[] = {
      {"uninstaller-without-pkexec", UninstallerClosing(2), AsToolkitBox, false, false},
      {"printers-manager-without-pkexec-de", PrinterManagerWithoutPkexec(), AsPrintersManagerFailure, false,
       false},
      {"long-path", pathMessage, AsToolkitBox, false, false},
      {"path-wider-than-the-screen", endlessPath, AsToolkitBox, false, false},
      {"question", "Delete folder from disk?\n<" + LongFolder(120) + ">", AsQuestion, false, false},
      {"universal-box", UninstallerClosing(2), AsUniversalBox, false, false},
      {"short", "Printer in the alarm state:\npaper JAM!\n", AsToolkitBox, true, false},
      {"what-stayed-taller-than-the-screen", UninstallerClosing(120), AsToolkitBox, false, true},
  };
  for (const FitCase& c : cases) {
    const std::string picture = ScreenName() + "-" + c.name;
    BoxLooker looker(picture);
    c.show(c.message);
    ASSERT_TRUE(looker.shown) << c.name << ": no box was shown";
    const Shown& shown = *looker.shown;
    EXPECT_TRUE(shown.screen.Contains(shown.box)) << picture << ": the box " << shown.box.x << "," << shown.box.y
                                                  << " " << shown.box.width << "x" << shown.box.height;
    EXPECT_TRUE(shown.inside.Contains(shown.text)) << picture << ": the text lies beyond the box";
    EXPECT_EQ(c.message, shown.value) << picture;
    EXPECT_EQ(c.message, shown.selected) << picture << ": the whole text can be selected";
    EXPECT_FALSE(shown.editable) << picture;
    EXPECT_FALSE(shown.scrollsAcross) << picture;
    EXPECT_EQ(c.scrolls, shown.scrollsDown) << picture << (c.scrolls ? ": too tall, it must scroll"
                                                                     : ": lines are hidden below the box");
    if (c.prose) {
      EXPECT_LE(shown.text.width, 75 * shown.xWidth) << picture << ": not wrapped";
    }
  }
}

// A paragraph wraps at a readable width rather than across the screen,
// and a path wider than that widens the box, so that it stays on one line.
TEST_F(MessageBoxFit, ProseWrapsAtAReadableWidthAndAPathWidensTheBox) {
  wxString prose;
  for (const wxString& line : wxSplit(UninstallerClosing(0), '\n', '\0'))
    if (line.StartsWith("pkexec")) prose = line;
  ASSERT_FALSE(prose.empty());
  BoxLooker proseLooker(ScreenName() + "-prose", prose);
  AsToolkitBox(prose);
  ASSERT_TRUE(proseLooker.shown);
  EXPECT_LE(proseLooker.shown->text.width, 75 * proseLooker.shown->xWidth);
  EXPECT_GE(proseLooker.shown->text.height, 3 * proseLooker.shown->lineHeight) << "several lines";

  const wxString path = LongFolder(100);
  BoxLooker pathLooker(ScreenName() + "-prose-and-path", path);
  AsToolkitBox(prose + "\n" + path);
  ASSERT_TRUE(pathLooker.shown);
  EXPECT_GT(pathLooker.shown->text.width, 75 * pathLooker.shown->xWidth);
  EXPECT_GE(pathLooker.shown->text.width, pathLooker.shown->measured) << "the path stays on one line";
}

// The text takes the focus when the user clicks into it to select a
// command; Return there presses the box's default button and Escape
// refuses, as anywhere else in the box.
TEST_F(MessageBoxFit, KeysInTheTextActAsInTheRestOfTheBox) {
  const struct {
    int key;
    long style;
    int answer;
  } cases[] = {{WXK_RETURN, wxYES_NO | wxNO_DEFAULT, wxNO},
               {WXK_RETURN, wxYES_NO, wxYES},
               {WXK_RETURN, wxOK, wxOK},
               {WXK_ESCAPE, wxYES_NO | wxCANCEL, wxCANCEL}};
  for (const auto& c : cases) {
    varnix::testing::KeyPresser user;
    user.key = c.key;
    bool focused = false;
    user.beforeKey = [&] {
      for (wxWindow* window : wxTopLevelWindows)
        if (auto* box = dynamic_cast<CMessageBoxDialog*>(window); box && box->IsModal()) {
          TextOf(box)->SetFocus();
          focused = wxWindow::FindFocus() == TextOf(box);
        }
    };
    const int answer = wxMessageBox(UninstallerClosing(0), "uninstall", c.style | wxICON_WARNING);
    EXPECT_TRUE(focused) << c.key << " " << c.style;
    EXPECT_EQ(c.answer, answer) << c.key << " " << c.style;
  }
}

}  // namespace
