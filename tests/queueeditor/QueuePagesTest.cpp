/*
 * Drives the queue editor through its own controls. A test writes queue files, loads them and
 * opens the editor; the fixture's helpers then change a control and deliver the event a user's
 * action would cause. Results are checked in up to three places: what the controls show, the
 * editor's working copy from Copy(), and the file on disk read again with Reread(). Changes to the
 * editor's data (units, printer model, job submission) go through m_adjustData, which has to be
 * set before Open(). Modal dialogs are answered by expectations such as FileAnswer and BoxAnswer,
 * named in the same wxTEST_DIALOG as the action that raises them.
 */
#include <dlfcn.h>
// The queue editor's Layout, Print Parameters and Calibration pages over
// real queue files: each page shows the queue's values and writes the
// edited ones back into the saved file; the checks of lengths; the curve
// with its sliders, boxes, value fields and files; the test page button.
#include <algorithm>
#include <filesystem>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <wx/app.h>
#include <wx/artprov.h>

#include "CalibrationReader.h"
#include "DeviceDescriptions.h"
#include "DialogDriver.h"
#include "EditorTestSupport.h"
#include "SmallWindows.h"
#include "TarnArt.h"

namespace {

namespace fs = std::filesystem;
using namespace editortest;

constexpr int kVarnix100 = 0x6104;  // width 4 to 12.6 in, offsets -1 to 1 in and -1 to 10 in
// Point i stands at Value X 5 * i, so point 4 is at 20 and point 10 at 50. Slider positions are
// hundredths of a Value Y: 25 is shown as 2500.
constexpr int kPoints = CEditQueue::kCurvePoints;

// Answers the toolkit's file dialog with a path (or cancels it) and notes
// the folder it opened in.
class FileAnswer : public wxExpectModalBase<wxFileDialog, FileAnswer> {
 public:
  // An empty path stands for Cancel. The start folder is written through the caller's pointer, so
  // the string must outlive the dialog; null means that the folder is not wanted.
  explicit FileAnswer(const wxString& path, wxString* startFolder = nullptr)
      : m_path(path), m_startFolder(startFolder) {}

 protected:
  // Runs in place of the dialog's modal loop, and its result is what the editor gets from
  // ShowModal(). It is const, so what it notes has to go out through the pointer and not into a
  // member.
  int OnInvoked(wxFileDialog* dialog) const override {
    // Going through wxFileName drops a trailing separator, so the tests can compare with a plain
    // folder path. This comes before the cancel check, so the folder is noted for a cancelled
    // dialog too.
    if (m_startFolder) *m_startFolder = wxFileName::DirName(dialog->GetDirectory()).GetPath();
    dialogtest::LetTheChooserSettle(*dialog);
    if (m_path.empty()) return wxID_CANCEL;
    dialog->SetPath(m_path);
    // The platform's chooser takes the path in its own time.
    for (int i = 0; i < 2000 && dialog->GetPath() != m_path; ++i) {
      // 2000 rounds of 10 ms give the chooser about 20 seconds. After that the dialog is answered
      // anyway, so a path that was not taken shows up as a failed expectation in the test and not
      // as a hang.
      wxTheApp->Yield(true);
      wxMilliSleep(10);
    }
    dialogtest::LetTheChooserSettle(*dialog);
    return wxID_OK;
  }

 private:
  wxString m_path;
  // Borrowed, and may be null.
  wxString* m_startFolder;
};

// The theme's pictures served while it lives, as the application serves them.
class ThemePictures {
 public:
  explicit ThemePictures(const std::string& support)
      : m_art(new CTarnArt(wxString::FromUTF8(support + "Resources/default-theme.zip"))) {
    // The provider stack takes ownership of the pushed object, which is why the class holds a raw
    // pointer.
    wxArtProvider::Push(m_art);
  }
  // Takes the provider off the stack and destroys it as well, so m_art must not be deleted
  // separately.
  ~ThemePictures() { wxArtProvider::Delete(m_art); }

 private:
  CTarnArt* m_art;
};

// Two pictures of the same size and pixels.
bool SamePicture(const wxBitmap& expected, const wxBitmap& shown) {
  // The sizes have to match before the pixels are compared: the length below is computed from the
  // first picture alone, and a smaller second one would be read past its end.
  if (!expected.IsOk() || !shown.IsOk() || expected.GetSize() != shown.GetSize()) return false;
  const wxImage a = expected.ConvertToImage(), b = shown.ConvertToImage();
  // wxImage keeps three bytes per pixel, red, green and blue. Transparency is stored apart from
  // these and takes no part in the comparison.
  const size_t bytes = size_t(a.GetWidth()) * a.GetHeight() * 3;
  return std::equal(a.GetData(), a.GetData() + bytes, b.GetData());
}

// A queue as its file holds it now.
std::unique_ptr<CQueueDocument> Reread(const std::string& path) {
  // A fresh document, so a value that reached only the editor's memory cannot pass for a saved
  // one. A failed load is recorded as a test failure, but the document is still returned, so
  // callers may dereference the result.
  auto queue = std::make_unique<CQueueDocument>();
  EXPECT_TRUE(queue->LoadQueue(wxString::FromUTF8(path)));
  return queue;
}

// Whether the platform's widget of the window may take the focus, and
// which window the platform's own tab traversal gave it to. The GTK calls
// are reached at run time: their headers are not the toolkit's.
bool PlatformTakesFocus(wxWindow* window) {
  using CanFocus = int (*)(void*);
  // Looked up once, among the libraries already loaded into the process. If the function is not
  // there the pointer stays null and the answer is no for every window.
  static const auto canFocus = reinterpret_cast<CanFocus>(dlsym(RTLD_DEFAULT, "gtk_widget_get_can_focus"));
  // A control may consist of an outer widget and an inner one that receives the input, such as a
  // text view inside a scrolled window. Either of them may be the one that takes the focus.
  return canFocus && (canFocus(window->GetHandle()) || canFocus(window->GetConnectWidget()));
}

// Searches depth first from the top window for the one that owns the widget, and returns its id.
// wxID_NONE means "not in this branch", so the loop goes on to the next child until one gives a
// real id.
int PlatformFocusIn(wxWindow* top, void* widget) {
  if (top->GetHandle() == widget || top->GetConnectWidget() == widget) return top->GetId();
  for (wxWindow* child : top->GetChildren())
    if (const int id = PlatformFocusIn(child, widget); id != wxID_NONE) return id;
  return wxID_NONE;
}

// The helpers pair a change of a control with the event that belongs to it, because most wxWidgets
// setters change the display silently and the editor would not notice. They return void where they
// use ASSERT_ macros, which leave the enclosing function with a plain return; a failure therefore
// ends the helper, not the test that called it.
class QueuePages : public EditorFixture {
 protected:
  // The user's actions, delivered as the toolkit delivers them.
  template <typename Control>
  void Send(Control* control, wxEventType type, int value = 0, const wxString& text = wxString()) {
    ASSERT_NE(nullptr, control);
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    event.SetString(text);
    // Handled before the call returns, so a test can check the copy and the other controls
    // straight afterwards.
    control->GetEventHandler()->ProcessEvent(event);
  }
  void Choose(int id, int item) {
    auto* choice = Find<wxChoice>(id);
    ASSERT_NE(nullptr, choice);
    // wxChoice::SetSelection sends no event; the Send that follows is what tells the editor.
    choice->SetSelection(item);
    Send(choice, wxEVT_CHOICE, item, choice->GetString(unsigned(item)));
  }
  void ChooseText(int id, const wxString& text) {
    auto* choice = Find<wxChoice>(id);
    ASSERT_NE(nullptr, choice);
    // The second argument makes the search case sensitive. An entry that is not listed fails here
    // with its text and is not passed on to Choose as an index of -1.
    const int item = choice->FindString(text, true);
    ASSERT_NE(wxNOT_FOUND, item) << text;
    Choose(id, item);
  }
  void Tick(int id, bool on) {
    auto* box = Find<wxCheckBox>(id);
    ASSERT_NE(nullptr, box);
    box->SetValue(on);
    Send(box, wxEVT_CHECKBOX, on ? 1 : 0);
  }
  // Typing into a field: the field changes and tells its handlers.
  void Type(int id, const wxString& text) {
    auto* field = Find<wxTextCtrl>(id);
    ASSERT_NE(nullptr, field);
    // Unlike the setters of the choice and the check box, wxTextCtrl::SetValue sends wxEVT_TEXT
    // itself. An extra Send would handle the same text twice.
    field->SetValue(text);
  }
  wxString Text(int id) { return Find<wxTextCtrl>(id)->GetValue(); }
  // A positioning button clicked: it posts a menu command with its id.
  void Position(int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    command.SetEventObject(Find<wxWindow>(id));
    // Handed straight to the editor with the button as its source, so the button's own mouse and
    // key handling is not involved.
    m_editor->GetEventHandler()->ProcessEvent(command);
  }
  // Dragging a curve slider: its thumb-track event, then its value event.
  void Drag(int point, int position) {
    auto* slider = Find<wxSlider>(ID_XQ_SLIDER_FIRST + point);
    ASSERT_NE(nullptr, slider);
    // Silent, like the other setters, but it has to come first so that a handler asking the slider
    // for its position finds the new one.
    slider->SetValue(position);
    wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), position, wxVERTICAL);
    track.SetEventObject(slider);
    slider->GetEventHandler()->ProcessEvent(track);
    Send(slider, wxEVT_SLIDER, position);
  }
  // The positions in point order, so index i is point i and the whole curve can be compared with
  // one vector.
  std::vector<int> Sliders() {
    std::vector<int> positions;
    for (int i = 0; i < kPoints; ++i) positions.push_back(Find<wxSlider>(ID_XQ_SLIDER_FIRST + i)->GetValue());
    return positions;
  }
  // The indexes of the ticked points in rising order. A ticked box marks a control point, whose
  // value is set; the values of the other points are derived from these.
  std::vector<int> TickedBoxes() {
    std::vector<int> points;
    for (int i = 0; i < kPoints; ++i)
      if (Find<wxCheckBox>(ID_XQ_CHECKBOX_POINT_FIRST + i)->GetValue()) points.push_back(i);
    return points;
  }
  // The copy the editor works on, which holds edits before they are saved. Tests fetch it anew for
  // each check and do not keep the reference across closing and reopening the editor.
  CQueueDocument& Copy() { return *m_editor->GetQueueCopy(); }
  // Apply stores the queue and leaves the editor open, so a test can go on working with it. OK
  // stores and closes.
  void Save() { Click(ID_XQ_BUTTON_APPLY); }
  // The editor's window that has the focus in the platform's view.
  int PlatformFocus() {
    using GetFocus = void* (*)(void*);
    static const auto getFocus = reinterpret_cast<GetFocus>(dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    // The platform answers with a widget; PlatformFocusIn turns it into the id of the editor's
    // window. wxID_NONE comes back when the function is not available or no window of the editor
    // owns the widget.
    return getFocus ? PlatformFocusIn(m_editor, getFocus(m_editor->GetHandle())) : wxID_NONE;
  }
  // Opens with one queue, "Plates", written with the adjustment.
  void OpenWith(const std::function<void(CQueueDocument&)>& adjust = nullptr) {
    // The order matters: the file must exist before it is loaded, and the queue must be loaded
    // before the editor opens on it. Hooks set with Units, Model or m_adjustData have to be in
    // place before this call.
    WriteQueue("Plates", adjust);
    LoadQueues("Plates");
    Open();
  }
  void Units(int units) {
    // The earlier hook is captured by value and called first, so Units and Model can be combined
    // in either order. Capturing the member itself would make the new hook call itself without
    // end.
    m_adjustData = [units, previous = m_adjustData](TQueueEditorData& data) {
      if (previous) previous(data);
      data.measureUnits = units;
    };
  }
  void Model(int model) {
    m_adjustData = [model, previous = m_adjustData](TQueueEditorData& data) {
      if (previous) previous(data);
      // The data takes a function that returns the model, not a number. The inner lambda copies
      // the value, so it stays valid after this helper has returned.
      data.printerModel = [model] { return model; };
    };
  }
};

// ---- Layout ---------------------------------------------------------------------------------

TEST_F(QueuePages, LayoutShowsTheQueueAndStoresTheEditedValues) {
  OpenWith([](CQueueDocument& q) {
    q.SetMediaType(5);  // A3
    q.SetMediaSizeX(11.692913);
    q.SetMediaSizeY(16.535433);
    q.SetPositioningType(1);
    q.SetPositioningOffsetX(0.25);
    q.SetPositioningOffsetY(0.5);
  });
  auto* media = Find<wxChoice>(ID_XQ_CHOICE_MEDIASIZE);
  // No printer identified: the sizes for none and the custom size.
  EXPECT_EQ(8u, media->GetCount());
  // The list's label rounds to two decimals, while the fields below it show all six that the queue
  // holds.
  EXPECT_EQ("A3 (11.69 x 16.54 in)", media->GetStringSelection());
  EXPECT_EQ("11.692913", Text(ID_XQ_TEXTCTRL_MEDIAW));
  EXPECT_EQ("16.535433", Text(ID_XQ_TEXTCTRL_MEDIAH));
  EXPECT_EQ("0.25", Text(ID_XQ_TEXTCTRL_OFFSETW));
  EXPECT_EQ("0.5", Text(ID_XQ_TEXTCTRL_OFFSETH));
  EXPECT_FALSE(Enabled(ID_XQ_TEXTCTRL_MEDIAW)) << "a listed size is not typed";
  EXPECT_TRUE(Enabled(ID_XQ_TEXTCTRL_OFFSETW));
  // Filling the fields on opening can raise the same text events as typing. None of that may count
  // as an edit, or closing an untouched queue would ask to save it.
  EXPECT_FALSE(Copy().IsModified());

  // A listed size fills the fields; the custom size keeps them, editable.
  ChooseText(ID_XQ_CHOICE_MEDIASIZE, "11 x 17 in");
  EXPECT_EQ("11", Text(ID_XQ_TEXTCTRL_MEDIAW));
  EXPECT_EQ("17", Text(ID_XQ_TEXTCTRL_MEDIAH));
  ChooseText(ID_XQ_CHOICE_MEDIASIZE, "Custom");
  EXPECT_EQ("11", Text(ID_XQ_TEXTCTRL_MEDIAW));
  EXPECT_TRUE(Enabled(ID_XQ_TEXTCTRL_MEDIAW));
  // A decimal comma is accepted as well as a point: this is stored as 9.5.
  Type(ID_XQ_TEXTCTRL_MEDIAW, "9,5");
  Type(ID_XQ_TEXTCTRL_MEDIAH, "15.5");
  Type(ID_XQ_TEXTCTRL_OFFSETW, "-0.75");
  Type(ID_XQ_TEXTCTRL_OFFSETH, "2");
  // The button ids are consecutive and the types count from 0, so the third button gives type 2.
  Position(ID_XQ_PANEL_CLICK3);
  EXPECT_TRUE(Copy().IsModified());
  Save();

  const auto saved = Reread(QueuePath("Plates"));
  // Type 0 is the custom size, whose width and height are the typed ones.
  EXPECT_EQ(0, saved->GetMediaType());
  EXPECT_DOUBLE_EQ(9.5, saved->GetMediaSizeX());
  EXPECT_DOUBLE_EQ(15.5, saved->GetMediaSizeY());
  EXPECT_DOUBLE_EQ(-0.75, saved->GetPositioningOffsetX());
  EXPECT_DOUBLE_EQ(2, saved->GetPositioningOffsetY());
  EXPECT_EQ(2, saved->GetPositioningType());
}

TEST_F(QueuePages, ACustomSizeOfAListedMediasLengthsStaysCustom) {
  // A new queue is a custom size of exactly A3 (297 x 420 mm) without
  // margins; the listed A3 has unprintable edges, so taking it would move
  // the page on every plate of the queue. The fields show the size and OK
  // keeps it custom.
  for (int units : {kUnitInch, kUnitMm}) {
    // Each unit gets its own queue file, so what the first round saved cannot influence the
    // second.
    const std::string name = units == kUnitMm ? "Millimetres" : "Inches";
    WriteQueue(name);
    LoadQueues(wxString::FromUTF8(name));
    Units(units);
    Open();
    EXPECT_EQ("Custom", Find<wxChoice>(ID_XQ_CHOICE_MEDIASIZE)->GetStringSelection());
    // Both texts are the same length: 297 / 25.4 is 11.692913 and 420 / 25.4 is 16.535433 when
    // rounded to six decimals.
    EXPECT_EQ(units == kUnitMm ? "297" : "11.692913", Text(ID_XQ_TEXTCTRL_MEDIAW));
    EXPECT_EQ(units == kUnitMm ? "420" : "16.535433", Text(ID_XQ_TEXTCTRL_MEDIAH));
    EXPECT_TRUE(Enabled(ID_XQ_TEXTCTRL_MEDIAW));
    EXPECT_FALSE(Copy().IsModified()) << "nothing to save on opening";
    Click(ID_XQ_BUTTON_OK);
    EXPECT_EQ(0, Reread(QueuePath(name))->GetMediaType());
    CloseEditor();
    // Without this the next round's Units would wrap this round's hook.
    m_adjustData = nullptr;
  }
}

TEST_F(QueuePages, PositioningButtonsShowTheChosenTypeSelected) {
  // In place before the editor opens, so that the buttons find their pictures when they are built.
  ThemePictures theme(m_env->support());
  OpenWith([](CQueueDocument& q) { q.SetPositioningType(0); });
  // One row per positioning type, in the order of the buttons; the first picture of a row is the
  // selected state, the second the normal one.
  const char* const pictures[4][2] = {
      {"Images/Centering/centerN_s.png", "Images/Centering/centerN.png"},
      {"Images/Centering/center_s.png", "Images/Centering/center.png"},
      {"Images/Centering/centerW_s.png", "Images/Centering/centerW.png"},
      {"Images/Centering/centerH_s.png", "Images/Centering/centerH.png"}};
  // Type 0 is the one the queue was opened with, so the first round checks the state on opening
  // without a click.
  for (int chosen : {0, 3, 1}) {
    if (chosen != 0) Position(ID_XQ_PANEL_CLICK1 + chosen);
    EXPECT_EQ(chosen, Copy().GetPositioningType());
    for (int i = 0; i < 4; ++i) {
      // All four buttons are looked at in each round, so a button that keeps its selected picture
      // after another one was chosen is caught too.
      const wxBitmap shown = Find<CPanelTwoStateButton>(ID_XQ_PANEL_CLICK1 + i)->m_bitmap;
      EXPECT_TRUE(SamePicture(m_editor->GetBitmapResource(pictures[i][i == chosen ? 0 : 1]), shown))
          << "button " << i << " with type " << chosen;
    }
  }
  // Choosing the current type again changes nothing.
  Save();
  // The second button is type 1, the last one chosen in the loop. Save has just cleared the
  // modified mark, so a mark found now could only come from this click.
  Position(ID_XQ_PANEL_CLICK2);
  EXPECT_FALSE(Copy().IsModified());
}

TEST_F(QueuePages, ThePositioningButtonsAreReachedAndPressedFromTheKeyboard) {
  OpenWith([](CQueueDocument& q) {
    q.SetPositioningType(0);
    q.SetMediaSizeY(14);  // a custom size, typed
  });
  auto* notebook = Find<wxNotebook>(ID_XQ_NOTEBOOK);
  auto* page = Find<wxWindow>(ID_XQ_PANEL_CLICK1)->GetParent();
  // The page has to be the selected one: controls on a hidden notebook page are not visible on
  // screen and cannot take the focus.
  notebook->SetSelection(size_t(notebook->FindPage(page)));
  guitest::Yield();

  // Tab goes through the page's controls in this order, each taking the
  // focus in the platform's own traversal.
  std::vector<int> reached;
  // Child windows are listed in their tab order. A control counts as reached only if both the
  // toolkit and the platform's widget would accept the focus.
  for (wxWindow* child : page->GetChildren())
    if (child->IsShown() && child->CanAcceptFocusFromKeyboard() && PlatformTakesFocus(child))
      reached.push_back(child->GetId());
  const std::vector<int> order = {ID_XQ_TEXTCTRL_MEDIAH, ID_XQ_PANEL_CLICK1, ID_XQ_PANEL_CLICK2,
                                  ID_XQ_PANEL_CLICK3,    ID_XQ_PANEL_CLICK4, ID_XQ_TEXTCTRL_OFFSETW};
  const auto from = std::find(reached.begin(), reached.end(), ID_XQ_TEXTCTRL_MEDIAH);
  ASSERT_NE(reached.end(), from);
  // Compares the six stops from the height field on. The minimum keeps the range inside the list
  // when fewer follow, so a missing control gives an unequal list and not a read past the end.
  EXPECT_EQ(order, std::vector<int>(from, from + std::min<std::ptrdiff_t>(6, reached.end() - from)));
  // Tab from the height field: the platform moves the focus to the first
  // button, and back from the offset to the last.
  Find<wxWindow>(ID_XQ_TEXTCTRL_MEDIAH)->SetFocus();
  guitest::Yield();
  // Does what the Tab key does: the focus moves on from this window to the next in the order. The
  // yield that follows lets the platform carry out the change before it is asked for the focus.
  Find<wxWindow>(ID_XQ_TEXTCTRL_MEDIAH)->Navigate(wxNavigationKeyEvent::IsForward);
  guitest::Yield();
  EXPECT_EQ(ID_XQ_PANEL_CLICK1, PlatformFocus());
  Find<wxWindow>(ID_XQ_TEXTCTRL_OFFSETW)->SetFocus();
  guitest::Yield();
  Find<wxWindow>(ID_XQ_TEXTCTRL_OFFSETW)->Navigate(wxNavigationKeyEvent::IsBackward);
  guitest::Yield();
  EXPECT_EQ(ID_XQ_PANEL_CLICK4, PlatformFocus());

  // Space and Return press a button, as a click does; other keys do not.
  const auto press = [this](int id, int key) {
    wxWindow* button = Find<wxWindow>(id);
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.m_keyCode = key;
    down.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(down);
    guitest::Yield();  // the command is posted
  };
  press(ID_XQ_PANEL_CLICK2, WXK_SPACE);
  EXPECT_EQ(1, Copy().GetPositioningType()) << "Space on the second button";
  press(ID_XQ_PANEL_CLICK4, WXK_RETURN);
  EXPECT_EQ(3, Copy().GetPositioningType()) << "Return on the fourth button";
  press(ID_XQ_PANEL_CLICK1, 'a');
  // Tab has to stay free for moving the focus, so a button must not take it as a press.
  press(ID_XQ_PANEL_CLICK1, WXK_TAB);
  EXPECT_EQ(3, Copy().GetPositioningType()) << "other keys press nothing";
}

TEST_F(QueuePages, MillimetresAndInchesShowAndStoreTheSameLength) {
  // Unit 1 is millimetres. The queue keeps inches whatever the unit is; the unit decides what is
  // shown and how typed text is read.
  Units(1);
  OpenWith([](CQueueDocument& q) {
    q.SetMediaType(0);
    q.SetMediaSizeX(8.5);
    q.SetMediaSizeY(11);
    q.SetPositioningOffsetX(0.5);
  });
  // 8.5 in x 25.4 = 215.9 mm, and likewise 11 in gives 279.4 and 0.5 in gives 12.7.
  EXPECT_EQ("215.9", Text(ID_XQ_TEXTCTRL_MEDIAW));
  EXPECT_EQ("279.4", Text(ID_XQ_TEXTCTRL_MEDIAH));
  EXPECT_EQ("12.7", Text(ID_XQ_TEXTCTRL_OFFSETW));
  EXPECT_EQ("mm", Find<wxWindow>(ID_XQ_STATIC_MEDIAW_UNIT)->GetLabel());
  EXPECT_FALSE(Copy().IsModified()) << "shown lengths read back as they were";

  Type(ID_XQ_TEXTCTRL_MEDIAW, "210");
  Type(ID_XQ_TEXTCTRL_OFFSETH, "25,4");
  EXPECT_NEAR(210 / 25.4, Copy().GetMediaSizeX(), 1e-9);
  // A listed size shows its millimetres and stores its inches.
  ChooseText(ID_XQ_CHOICE_MEDIASIZE, "A3 (297 x 420 mm)");
  EXPECT_EQ("297", Text(ID_XQ_TEXTCTRL_MEDIAW));
  EXPECT_EQ("420", Text(ID_XQ_TEXTCTRL_MEDIAH));
  // The listed inches are stored, not the shown millimetres converted back: 297 / 25.4 is
  // 11.6929133858, which differs from 11.692913 by more than this comparison allows.
  EXPECT_DOUBLE_EQ(11.692913, Copy().GetMediaSizeX());
  Click(ID_XQ_BUTTON_OK);
  CloseEditor();

  const auto saved = Reread(QueuePath("Plates"));
  EXPECT_EQ(11.692913, saved->GetMediaSizeX());
  // The typed "25,4" mm is exactly one inch.
  EXPECT_DOUBLE_EQ(1, saved->GetPositioningOffsetY());

  // The same lengths in inches.
  m_adjustData = nullptr;
  // The list is emptied and loaded again, so the editor opens on what the file holds and not on
  // the queue saved a moment ago in memory.
  m_queues.Clear();
  LoadQueues("Plates");
  Open();
  EXPECT_EQ("A3 (11.69 x 16.54 in)", Find<wxChoice>(ID_XQ_CHOICE_MEDIASIZE)->GetStringSelection());
  EXPECT_EQ("11.692913", Text(ID_XQ_TEXTCTRL_MEDIAW));
  EXPECT_EQ("1", Text(ID_XQ_TEXTCTRL_OFFSETH));
  EXPECT_EQ("inch(es)", Find<wxWindow>(ID_XQ_STATIC_MEDIAW_UNIT)->GetLabel());
}

TEST_F(QueuePages, ACustomSizeTakenOverFromAListedOneIsStoredAsShown) {
  Units(1);
  OpenWith([](CQueueDocument& q) {
    q.SetMediaType(0);
    q.SetMediaSizeX(10);
    q.SetMediaSizeY(15);
  });
  ChooseText(ID_XQ_CHOICE_MEDIASIZE, "A3 (297 x 420 mm)");
  EXPECT_DOUBLE_EQ(16.535433, Copy().GetMediaSizeY()) << "the list's inches";
  ChooseText(ID_XQ_CHOICE_MEDIASIZE, "Custom");
  EXPECT_EQ("420", Text(ID_XQ_TEXTCTRL_MEDIAH));
  // Choosing "Custom" turns the size into a typed one, so it follows the field: 420 / 25.4 =
  // 16.5354330709 and no longer the list's 16.535433. The comparison is exact because the two
  // differ only from the eighth digit after the point on.
  EXPECT_EQ(420 / 25.4, Copy().GetMediaSizeY()) << "the millimetres shown";
  Click(ID_XQ_BUTTON_OK);
  CloseEditor();

  m_queues.Clear();
  LoadQueues("Plates");
  Open();
  EXPECT_EQ("297", Text(ID_XQ_TEXTCTRL_MEDIAW));
  EXPECT_EQ("420", Text(ID_XQ_TEXTCTRL_MEDIAH));
  // The stored inches come back as the same millimetre texts, and reading those texts does not
  // count as a change.
  EXPECT_FALSE(Copy().IsModified());
}

TEST_F(QueuePages, LengthsOutsideTheModelsLimitsAreRefusedBeforeStoring) {
  Model(kVarnix100);
  OpenWith([](CQueueDocument& q) {
    q.SetMediaType(0);
    q.SetMediaSizeX(10);
    q.SetMediaSizeY(15);
  });
  // The text of the whole file is kept, so the later comparison catches anything written, not just
  // the refused length.
  const std::string before = FileText(QueuePath("Plates"));
  Type(ID_XQ_TEXTCTRL_MEDIAW, "12.7");
  std::vector<Seen> seen;
  // wxTEST_DIALOG runs the action with the answers lined up, and fails the test if an expected
  // dialog does not come or an unexpected one does.
  wxTEST_DIALOG(Save(), BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("Media Width value must be between 4.00 inch(es) and 12.60 inch(es).\n\n", seen[0].message);
  EXPECT_EQ("Edit Queue...", seen[0].caption);
  EXPECT_EQ(before, FileText(QueuePath("Plates")));

  // The offsets are held to the plate as well; every failure in one box.
  Type(ID_XQ_TEXTCTRL_MEDIAW, "12.6");
  Type(ID_XQ_TEXTCTRL_OFFSETW, "1.5");
  Type(ID_XQ_TEXTCTRL_OFFSETH, "-2");
  seen.clear();
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_OK), BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  // The failures stand in the order of the fields in one message. The width of 12.6 is not among
  // them: a value equal to its limit is accepted.
  EXPECT_EQ("Offset W value must be between -1.00 inch(es) and 1.00 inch(es).\n\n"
            "Offset H value must be between -1.00 inch(es) and 10.00 inch(es).\n\n",
            seen[0].message);
  EXPECT_TRUE(m_editor->IsShown());
  EXPECT_EQ(before, FileText(QueuePath("Plates")));

  // At the limits it is stored.
  Type(ID_XQ_TEXTCTRL_OFFSETW, "1");
  Type(ID_XQ_TEXTCTRL_OFFSETH, "-1");
  Save();
  // The same width of 12.6 that was typed before the refused offsets, now stored because the
  // offsets are at their limits too.
  EXPECT_DOUBLE_EQ(12.6, Reread(QueuePath("Plates"))->GetMediaSizeX());
}

TEST_F(QueuePages, WithoutAPrinterLengthsThatNoModelTakesNeverReachTheFile) {
  OpenWith([](CQueueDocument& q) {
    q.SetMediaType(0);
    q.SetMediaSizeX(10);
    q.SetMediaSizeY(15);
  });
  const std::string before = FileText(QueuePath("Plates"));
  struct Case {
    int field;
    const char* typed;
    const char* refusal;
  };
  // For the media size the lower limit is not itself allowed here: the message names 0.00, yet the
  // case "0" is refused. The upper limit is allowed, as the stored width of 14 at the end shows.
  const char* const width = "Media Width value must be between 0.00 inch(es) and 14.00 inch(es).\n\n";
  const char* const height = "Media Height value must be between 0.00 inch(es) and 22.00 inch(es).\n\n";
  // The texts cover both sides of the limits and the reading of numbers. "1e9" is read as a number
  // and fails the range, while "12abc" is no number at all, although it starts with digits.
  const Case cases[] = {
      {ID_XQ_TEXTCTRL_MEDIAW, "-5", width},
      {ID_XQ_TEXTCTRL_MEDIAW, "0", width},
      {ID_XQ_TEXTCTRL_MEDIAW, "14.5", width},
      {ID_XQ_TEXTCTRL_MEDIAH, "1e9", height},
      {ID_XQ_TEXTCTRL_MEDIAH, "12abc", "Media Height value must be a number.\n\n"},
      {ID_XQ_TEXTCTRL_OFFSETW, "-999", "Offset W value must be between -1.00 inch(es) and 1.00 inch(es).\n\n"},
      {ID_XQ_TEXTCTRL_OFFSETH, "10.5", "Offset H value must be between -1.00 inch(es) and 10.00 inch(es).\n\n"},
  };
  for (const Case& c : cases) {
    // Kept so that the field can be put back after the case. Otherwise the bad text would stay and
    // add its own line to the next case's message.
    const wxString shown = Text(c.field);
    Type(c.field, c.typed);
    // Apply and OK must both run the check, and a refused OK must leave the editor open with the
    // typed text in it.
    for (int button : {ID_XQ_BUTTON_APPLY, ID_XQ_BUTTON_OK}) {
      std::vector<Seen> seen;
      wxTEST_DIALOG(Click(button), BoxAnswer(wxID_OK, &seen));
      ASSERT_EQ(1u, seen.size()) << c.typed;
      EXPECT_EQ(c.refusal, seen[0].message) << c.typed;
      EXPECT_TRUE(m_editor->IsShown());
      EXPECT_EQ(before, FileText(QueuePath("Plates"))) << c.typed;
    }
    Type(c.field, shown);
  }
  Type(ID_XQ_TEXTCTRL_MEDIAW, "14");
  Click(ID_XQ_BUTTON_OK);
  EXPECT_FALSE(m_editor->IsShown());
  EXPECT_EQ(14, Reread(QueuePath("Plates"))->GetMediaSizeX());
}

TEST_F(QueuePages, ALengthThatIsNoNumberIsRefusedNotStoredAsZero) {
  OpenWith([](CQueueDocument& q) {
    q.SetMediaType(0);
    q.SetMediaSizeX(10);
    q.SetPositioningOffsetX(0.5);
  });
  const std::string before = FileText(QueuePath("Plates"));
  // Cleared, or a sign alone: the copy keeps its value.
  Type(ID_XQ_TEXTCTRL_OFFSETW, "");
  Type(ID_XQ_TEXTCTRL_MEDIAW, "-");
  EXPECT_DOUBLE_EQ(0.5, Copy().GetPositioningOffsetX());
  EXPECT_DOUBLE_EQ(10, Copy().GetMediaSizeX());
  // A text that cannot be read leaves the copy as it was, so the queue does not count as changed
  // either.
  EXPECT_FALSE(Copy().IsModified());

  // Refused though nothing else changed, so that no field shows what the
  // queue does not hold.
  std::vector<Seen> seen;
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_OK), BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  // The lines follow the order of the fields on the page: the width comes first although the
  // offset was typed before it.
  EXPECT_EQ("Media Width value must be a number.\n\nOffset W value must be a number.\n\n", seen[0].message);
  EXPECT_TRUE(m_editor->IsShown());
  EXPECT_EQ(before, FileText(QueuePath("Plates")));

  Type(ID_XQ_TEXTCTRL_OFFSETW, "0.125");
  Type(ID_XQ_TEXTCTRL_MEDIAW, "9");
  Click(ID_XQ_BUTTON_OK);
  EXPECT_FALSE(m_editor->IsShown());
  const auto saved = Reread(QueuePath("Plates"));
  EXPECT_DOUBLE_EQ(0.125, saved->GetPositioningOffsetX());
  EXPECT_DOUBLE_EQ(9, saved->GetMediaSizeX());
}

TEST_F(QueuePages, TheMediaListHoldsTheConnectedModelsSizes) {
  Model(kVarnix100);
  // Media type 3 is "10 x 16 in" in this model's list.
  OpenWith([](CQueueDocument& q) { q.SetMediaType(3); });
  auto* media = Find<wxChoice>(ID_XQ_CHOICE_MEDIASIZE);
  EXPECT_EQ(8u, media->GetCount());
  EXPECT_EQ("Custom", media->GetString(0));
  EXPECT_EQ("10 x 16 in", media->GetStringSelection());

  // A queue whose size the list does not hold shows none, and no field to type.
  guitest::WriteFile(m_env->support() + "Data/MediaSizes.xml",
                     "<PrinterMediaSizes><Media Id=\"0\" PrinterId=\"0\"><Inch Name=\"Custom\"/>"
                     "<Mm Name=\"Custom\"/></Media></PrinterMediaSizes>");
  // The media file has to be replaced before the editor opens again, as the list is built on
  // opening. It now holds the custom size alone, while the queue still has type 3.
  CloseEditor();
  Open();
  EXPECT_EQ(1u, Find<wxChoice>(ID_XQ_CHOICE_MEDIASIZE)->GetCount());
  EXPECT_EQ(wxNOT_FOUND, Find<wxChoice>(ID_XQ_CHOICE_MEDIASIZE)->GetSelection());
  EXPECT_FALSE(Enabled(ID_XQ_TEXTCTRL_MEDIAW));
}

// ---- Print Parameters -----------------------------------------------------------------------

TEST_F(QueuePages, PrintParametersShowTheQueueAndStoreTheEditedValues) {
  OpenWith([](CQueueDocument& q) {
    q.SetResolutionX(1200);
    q.SetResolutionY(1200);
    q.SetNegate(true);
    q.SetMirror(false);
    // The type counts quarter turns: 2 is shown as 180, and choosing 270 below is stored as 3.
    q.SetRotateType(2);
    q.SetDeleteAfter(false);
    q.SetPrintMediaTypeId(1);
    q.SetPrintMediaLineFeed(-5);
  });
  EXPECT_EQ("1200", Find<wxChoice>(ID_XQ_CHOICE_RESX)->GetStringSelection());
  EXPECT_EQ("1200", Find<wxChoice>(ID_XQ_CHOICE_RESY)->GetStringSelection());
  EXPECT_EQ(Strings({"1200", "600"}), Find<wxChoice>(ID_XQ_CHOICE_RESY)->GetStrings());
  EXPECT_TRUE(Find<wxCheckBox>(ID_XQ_CHECKBOX_NEGATE)->GetValue());
  EXPECT_FALSE(Find<wxCheckBox>(ID_XQ_CHECKBOX_MIRROR)->GetValue());
  EXPECT_EQ("180", Find<wxChoice>(ID_XQ_CHOICE_ROTATE)->GetStringSelection());
  EXPECT_FALSE(Find<wxCheckBox>(ID_XQ_CHECKBOX_DELETEAFTER)->GetValue());
  EXPECT_EQ(Strings({"Black", "Blue"}), Find<wxChoice>(ID_XQ_CHOICE_MEDIATYPE)->GetStrings());
  EXPECT_EQ("Blue", Find<wxChoice>(ID_XQ_CHOICE_MEDIATYPE)->GetStringSelection());
  EXPECT_EQ(-5, Find<wxSpinCtrl>(ID_XQ_SPINCTRL_LINEFEED)->GetValue());
  // Created disabled, "Delete after output" may be changed for every queue.
  EXPECT_TRUE(Enabled(ID_XQ_CHECKBOX_DELETEAFTER));
  EXPECT_FALSE(Copy().IsModified());

  ChooseText(ID_XQ_CHOICE_RESY, "600");
  Tick(ID_XQ_CHECKBOX_NEGATE, false);
  Tick(ID_XQ_CHECKBOX_MIRROR, true);
  ChooseText(ID_XQ_CHOICE_ROTATE, "270");
  Tick(ID_XQ_CHECKBOX_DELETEAFTER, true);
  ChooseText(ID_XQ_CHOICE_MEDIATYPE, "Black");
  auto* lineFeed = Find<wxSpinCtrl>(ID_XQ_SPINCTRL_LINEFEED);
  // Setting a spin control by program sends no event, so the one a user's change would cause is
  // built by hand.
  lineFeed->SetValue(12);
  wxSpinEvent spin(wxEVT_SPINCTRL, ID_XQ_SPINCTRL_LINEFEED);
  spin.SetEventObject(lineFeed);
  spin.SetPosition(12);
  lineFeed->GetEventHandler()->ProcessEvent(spin);
  Save();

  const auto saved = Reread(QueuePath("Plates"));
  EXPECT_EQ(1200, saved->GetResolutionX());
  // Only the vertical resolution was changed. The horizontal one must stay at 1200: the two are
  // stored separately.
  EXPECT_EQ(600, saved->GetResolutionY());
  EXPECT_FALSE(saved->GetNegate());
  EXPECT_TRUE(saved->GetMirror());
  EXPECT_EQ(3, saved->GetRotateType());
  EXPECT_TRUE(saved->GetDeleteAfter());
  EXPECT_EQ(0, saved->GetPrintMediaTypeId());
  EXPECT_EQ(12, saved->GetPrintMediaLineFeed());
}

// Devices whose resolutions are fixed (600, 1200), fixed in the other
// order, may be typed, or trap.
std::string ResolutionDevices() {
  // The base of the other three devices, which copy it and change only what differs. A resolution
  // is given as its value, lowest and highest; the last two numbers of a frequency are its limits.
  DeviceDescription fixed;
  fixed.name = "Fixed";
  fixed.defaultX = {600, 600, 1200};
  fixed.defaultY = {600, 600, 1200};
  fixed.resolutionsX = {{600, 600, 1200}, {1200, 600, 1200}};
  fixed.resolutionsY = {{600, 600, 1200}};
  fixed.angles = {45};
  fixed.frequencies = {{133, 0, 50, 175}};
  DeviceDescription reversed = fixed;
  reversed.id = reversed.value = 1;
  reversed.name = "Reversed";
  // The same two resolutions as the first device in the opposite order, which decides a tie
  // between two equally near ones.
  reversed.resolutionsX = {{1200, 600, 1200}, {600, 600, 1200}};
  DeviceDescription typed = fixed;
  typed.id = typed.value = 2;
  typed.name = "Typed";
  typed.resolutionEditable = true;
  typed.defaultX = typed.defaultY = {1200, 300, 2400};
  typed.resolutionsX = typed.resolutionsY = {{1200, 300, 2400}};
  DeviceDescription trapping = fixed;
  // Here the id and the value differ on purpose: the queue stores the value 150, while the style
  // is the fourth entry of the device list.
  trapping.id = 3;
  trapping.value = 150;
  trapping.name = "Trapping";
  trapping.defaultX = trapping.defaultY = {1200, 1200, 1200};
  trapping.resolutionsX = trapping.resolutionsY = {{1200, 1200, 1200}};
  return DevicesXml({fixed, reversed, typed, trapping});
}

TEST_F(QueuePages, AFixedResolutionTheDeviceLacksBecomesItsNearest) {
  WriteDevices(ResolutionDevices());
  struct Case {
    const char* name;
    int device, asked, taken;
  };
  // 700 is 100 from 600 and 500 from 1200, so 600 is taken; 1000 is nearer to 1200. 900 is 300
  // away from both, and the resolution listed first wins: 600 on the first device, 1200 on the
  // reversed one.
  const Case cases[] = {{"Asks700", 0, 700, 600}, {"Asks1000", 0, 1000, 1200}, {"Asks900", 0, 900, 600},
                        {"Reversed900", 1, 900, 1200}};
  for (const Case& c : cases)
    WriteQueue(c.name, [&c](CQueueDocument& q) {
      q.SetDevice(c.device);
      q.SetResolutionX(c.asked);
      q.SetResolutionY(600);
    });
  LoadQueues(cases[0].name);
  Open();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // The first queue is already the selected one after LoadQueues. Selecting the others one by
    // one also checks that the correction happens on a change of queue and not just on opening.
    if (i > 0) SelectQueueItem(ListedQueues().Index(c.name));
    ASSERT_EQ(c.name, SelectedQueue());
    EXPECT_EQ(c.taken, Copy().GetResolutionX()) << c.name;
    EXPECT_EQ(wxString::Format("%d", c.taken), Find<wxChoice>(ID_XQ_CHOICE_RESX)->GetStringSelection()) << c.name;
    EXPECT_TRUE(Find<wxChoice>(ID_XQ_CHOICE_RESX)->IsShown());
    EXPECT_FALSE(Find<wxComboBox>(ID_XQ_COMBOBOX_RESX)->IsShown());
    // Moved to a resolution the device has, the queue counts as changed.
    EXPECT_TRUE(Copy().IsModified()) << c.name;
    Copy().SetModified(false);  // no save question on the next selection
  }
}

TEST_F(QueuePages, ATypedResolutionIsShownAsTheQueueHasItAndStoredAsTyped) {
  WriteDevices(ResolutionDevices());
  OpenWith([](CQueueDocument& q) {
    q.SetDevice(2);
    q.SetResolutionX(1300);
    q.SetResolutionY(1200);
  });
  auto* combo = Find<wxComboBox>(ID_XQ_COMBOBOX_RESX);
  EXPECT_TRUE(combo->IsShown());
  EXPECT_FALSE(Find<wxChoice>(ID_XQ_CHOICE_RESX)->IsShown());
  // 1300 is not in the device's list, but this device takes typed resolutions, so it is not moved
  // to a listed one and the queue stays unmodified.
  EXPECT_EQ("1300", combo->GetValue());
  EXPECT_EQ(Strings({"1200"}), combo->GetStrings());
  EXPECT_FALSE(Copy().IsModified());

  std::vector<int> stored;
  // Each text is stored as it is typed, even those below the device's lowest resolution of 300.
  // The limits are checked when the queue is saved, or no number could be typed digit by digit.
  for (const char* text : {"1", "12", "125", "1250"}) {
    combo->SetValue(text);
    stored.push_back(Copy().GetResolutionX());
  }
  EXPECT_EQ((std::vector<int>{1, 12, 125, 1250}), stored);
  Save();
  EXPECT_EQ(1250, Reread(QueuePath("Plates"))->GetResolutionX());
}

TEST_F(QueuePages, ANumberOutsideItsFieldsRangeIsRefusedWithItsLimits) {
  // Each number field of the editor with a number it cannot hold: refused
  // where it is typed (the field shows the stored value again), or shown
  // as typed, stored, and refused with the limits before the queue is
  // stored.
  const struct {
    // One row per attempt. A row is refused either where it is typed or before storing, so one of
    // its two message texts is empty.
    const char* field;
    int id;
    const char* typed;
    const char* refusedAtOnce;  // empty: taken as typed
    const char* shown;
    const char* refusedBeforeStoring;
  } cases[] = {
      {"line feed", ID_XQ_SPINCTRL_LINEFEED, "999",
       "Line Feed Adjustment must be a whole number between -127 and 127.", "5", ""},
      {"line feed", ID_XQ_SPINCTRL_LINEFEED, "-128",
       "Line Feed Adjustment must be a whole number between -127 and 127.", "5", ""},
      {"value Y", ID_XQ_TEXTCTRL_CURVE_VALUEY, "250", "Value Y must be between 0 and 100.", "25.00", ""},
      {"frequency", ID_XQ_COMBOBOX_FREQ, "500", "", "500", "Frequency value must be between 50 and 175.\n\n"},
      {"resolution W", ID_XQ_COMBOBOX_RESX, "5000", "", "5000",
       "Resolution W value must be between 300 and 2400.\n\n"},
      {"resolution H", ID_XQ_COMBOBOX_RESY, "100", "", "100",
       "Resolution H value must be between 300 and 2400.\n\n"},
      {"media width", ID_XQ_TEXTCTRL_MEDIAW, "20", "", "20",
       "Media Width value must be between 4.00 inch(es) and 12.60 inch(es).\n\n"},
      {"media height", ID_XQ_TEXTCTRL_MEDIAH, "2", "", "2",
       "Media Height value must be between 4.00 inch(es) and 20.00 inch(es).\n\n"},
      {"offset W", ID_XQ_TEXTCTRL_OFFSETW, "-3", "", "-3",
       "Offset W value must be between -1.00 inch(es) and 1.00 inch(es).\n\n"},
      {"offset H", ID_XQ_TEXTCTRL_OFFSETH, "11", "", "11",
       "Offset H value must be between -1.00 inch(es) and 10.00 inch(es).\n\n"},
  };
  WriteDevices(ResolutionDevices());
  Model(kVarnix100);
  for (const auto& c : cases) {
    // The row's position in the table makes the queue's name, so each case has its own file. This
    // needs the loop variable to be a reference into the table; the address of a copy would give
    // no position.
    const std::string name = std::string("Plates") + std::to_string(&c - cases);
    WriteQueue(name, [](CQueueDocument& q) {
      q.SetDevice(2);  // frequency and resolutions typed
      q.SetMediaType(0);
      q.SetMediaSizeX(10);
      q.SetMediaSizeY(14);  // no listed size
      q.SetPrintMediaLineFeed(5);
    });
    LoadQueues(wxString::FromUTF8(name));
    Open();
    const std::string before = FileText(QueuePath(name));
    // Selects the point that the "value Y" row types into; the other rows are not affected by it.
    Choose(ID_XQ_CHOICE_CURVE_VALUEX, 5);  // 25 %
    // Answers and records the message boxes until the end of this round, so it covers both the
    // typing and the click on OK.
    dialogtest::MessageBoxAnswerer boxes;
    if (c.id == ID_XQ_SPINCTRL_LINEFEED)
      dialogtest::TypeIntoSpin(*m_editor, c.id, c.typed);
    else
      Find<wxTextEntry>(c.id)->SetValue(c.typed);
    EXPECT_EQ(*c.refusedAtOnce ? std::vector<wxString>{c.refusedAtOnce} : std::vector<wxString>{},
              boxes.messages)
        << c.field;
    const wxString shown = c.id == ID_XQ_SPINCTRL_LINEFEED
                               ? Find<wxSpinCtrl>(c.id)->GetTextValue()
                               : Find<wxTextEntry>(c.id)->GetValue();
    EXPECT_EQ(c.shown, shown) << c.field;

    // Cleared so that the next check sees the messages of OK alone, without the one from typing.
    boxes.messages.clear();
    // A number refused where it was typed leaves the copy unchanged. The mark makes OK store the
    // queue all the same, so that the file can be checked below.
    Copy().SetModified(true);
    Click(ID_XQ_BUTTON_OK);
    if (*c.refusedBeforeStoring) {
      EXPECT_EQ(std::vector<wxString>{c.refusedBeforeStoring}, boxes.messages) << c.field;
      EXPECT_EQ(before, FileText(QueuePath(name))) << c.field;
    } else {
      EXPECT_TRUE(boxes.messages.empty()) << c.field;
      // What is stored is what the field showed.
      const auto saved = Reread(QueuePath(name));
      EXPECT_EQ(5, saved->GetPrintMediaLineFeed()) << c.field;
      // A refused value must not have made point 5 a control point on its way.
      EXPECT_FALSE(saved->IsCurveControlPoint(5)) << c.field;
    }
    CloseEditor();
  }
}

TEST_F(QueuePages, ATrappingStyleShowsTheTrappingGroupsAndTakesTheCalibrationPageAway) {
  WriteDevices(ResolutionDevices());
  OpenWith([](CQueueDocument& q) { q.SetDevice(0); });
  auto* notebook = Find<wxNotebook>(ID_XQ_NOTEBOOK);
  auto* trapAuto = Find<wxRadioButton>(ID_XQ_RADIOBUTTON_TIO_BATCH_AUTO);
  // Stands for the group of output settings, which makes room for the trapping group.
  auto* output = Find<wxWindow>(ID_XQ_CHECKBOX_DELETEAFTER);
  ASSERT_EQ(4u, notebook->GetPageCount());
  EXPECT_FALSE(trapAuto->IsShown());
  EXPECT_TRUE(output->IsShown());
  EXPECT_TRUE(Find<wxWindow>(ID_XQ_CHOICE_MEDIATYPE)->IsShown());

  Choose(ID_XQ_CHOICE_DEVICE, 3);  // device value 150
  EXPECT_EQ(150, Copy().GetDevice());
  // The Calibration page is taken out of the notebook, so three of the four tabs remain.
  EXPECT_EQ(3u, notebook->GetPageCount());
  EXPECT_TRUE(trapAuto->IsShown());
  EXPECT_TRUE(Find<wxWindow>(ID_XQ_CHOICE_TIO_TRAPSET)->IsShown());
  EXPECT_FALSE(output->IsShown());
  EXPECT_FALSE(Find<wxWindow>(ID_XQ_BUTTON_PRINT_TEST_PAGE)->IsShown());
  EXPECT_FALSE(Find<wxWindow>(ID_XQ_CHOICE_MEDIATYPE)->IsShown());

  // The trapping mode: interactive, with or without the trapping program.
  auto* startProgram = Find<wxCheckBox>(ID_XQ_CHECKBOX_TIO_START_ITRAP);
  EXPECT_FALSE(Enabled(ID_XQ_CHECKBOX_TIO_START_ITRAP));
  auto* interactive = Find<wxRadioButton>(ID_XQ_RADIOBUTTON_TIO_INTERACTIVE);
  interactive->SetValue(true);
  Send(interactive, wxEVT_RADIOBUTTON, 1);
  // The mode combines two controls: 0 is automatic, 1 interactive and 2 interactive with the
  // trapping program started. The check box means something only in interactive mode, so it is
  // enabled only there.
  EXPECT_EQ(1, Copy().GetTrappingBatchMode());
  EXPECT_TRUE(Enabled(ID_XQ_CHECKBOX_TIO_START_ITRAP));
  Tick(ID_XQ_CHECKBOX_TIO_START_ITRAP, true);
  EXPECT_EQ(2, Copy().GetTrappingBatchMode());
  Tick(ID_XQ_CHECKBOX_TIO_START_ITRAP, false);
  EXPECT_EQ(1, Copy().GetTrappingBatchMode());
  trapAuto->SetValue(true);
  Send(trapAuto, wxEVT_RADIOBUTTON, 1);
  EXPECT_EQ(0, Copy().GetTrappingBatchMode());
  EXPECT_FALSE(Enabled(ID_XQ_CHECKBOX_TIO_START_ITRAP));
  // The box was unticked before the return to automatic, and the change of mode must not tick it
  // again.
  EXPECT_FALSE(startProgram->GetValue());

  // Back to a style without trapping: the page returns as the fourth tab.
  Choose(ID_XQ_CHOICE_DEVICE, 0);
  ASSERT_EQ(4u, notebook->GetPageCount());
  EXPECT_EQ("Calibration", notebook->GetPageText(3));
  EXPECT_EQ(Find<wxWindow>(ID_XQ_PAGE_CALIBRATION), notebook->GetPage(3));
  EXPECT_TRUE(output->IsShown());
  EXPECT_FALSE(trapAuto->IsShown());

  // The queue file keeps no trapping mode.
  interactive->SetValue(true);
  Send(interactive, wxEVT_RADIOBUTTON, 1);
  Save();
  EXPECT_EQ(std::string::npos, FileText(QueuePath("Plates")).find("Trap"));
}

TEST_F(QueuePages, ThePreviewFollowsNegativeMirrorAndRotation) {
  ThemePictures theme(m_env->support());
  // 5 is beyond the four quarter turns the choice offers, so it has neither an entry nor a
  // picture.
  OpenWith([](CQueueDocument& q) { q.SetRotateType(5); });
  // A rotation without a picture is reported and leaves the preview.
  EXPECT_TRUE(m_log->Contains("Image not found: <>; Rotation Type=5; Negate=0; Mirror=0!"));
  EXPECT_EQ(wxNOT_FOUND, Find<wxChoice>(ID_XQ_CHOICE_ROTATE)->GetSelection());
  EXPECT_EQ(5, Copy().GetRotateType()) << "kept until an angle is chosen";
  wxStaticBitmap* preview = nullptr;
  // The preview is the first static bitmap among the page's children.
  for (wxWindow* child : Find<wxWindow>(ID_XQ_PAGE_PRINT)->GetChildren())
    if (!preview) preview = dynamic_cast<wxStaticBitmap*>(child);
  ASSERT_NE(nullptr, preview);
  EXPECT_TRUE(SamePicture(m_editor->GetBitmapResource("Images/Misc/default_rotation.png"),
                          preview->GetBitmap()));

  // The steps build on each other: each changes one setting and keeps what the earlier ones left.
  // Their order therefore decides which picture is expected, and a step cannot be moved on its
  // own.
  struct Step {
    std::function<void()> act;
    const char* picture;
  };
  const Step steps[] = {
      // Still without a picture for rotation 5.
      {[this] { Tick(ID_XQ_CHECKBOX_NEGATE, true); }, "Images/Misc/default_rotation.png"},
      // Rotation 0 shows the automatic picture.
      {[this] { ChooseText(ID_XQ_CHOICE_ROTATE, "0"); }, "Images/Misc/negate_auto.png"},
      {[this] { ChooseText(ID_XQ_CHOICE_ROTATE, "90"); }, "Images/Misc/negate_90.png"},
      {[this] { Tick(ID_XQ_CHECKBOX_MIRROR, true); }, "Images/Misc/negate_mirror_90.png"},
      {[this] { Tick(ID_XQ_CHECKBOX_NEGATE, false); }, "Images/Misc/positive_mirror_90.png"},
      {[this] { ChooseText(ID_XQ_CHOICE_ROTATE, "180"); }, "Images/Misc/positive_mirror_180.png"},
      {[this] { ChooseText(ID_XQ_CHOICE_ROTATE, "0"); }, "Images/Misc/positive_mirror_auto.png"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_TRUE(SamePicture(m_editor->GetBitmapResource(step.picture), preview->GetBitmap()))
        << step.picture;
  }
  // Left by the first step, which ticked the negative while the rotation was still 5. The message
  // logged on opening had Negate=0.
  EXPECT_TRUE(m_log->Contains("Image not found: <>; Rotation Type=5; Negate=1; Mirror=0!"));
}

TEST_F(QueuePages, PrintTestPageSubmitsTheSupportFoldersTestPageAndCloses) {
  struct Submitted {
    wxArrayString files;
    wxString queue;
    // A value no job is submitted with in this test, so an option that was not passed on would
    // show.
    int options = -1;
  };
  std::vector<Submitted> submitted;
  m_adjustData = [&submitted](TQueueEditorData& data) {
    // Takes the place of the real submission: it records the job and reports success, and nothing
    // is printed.
    data.submitJob = [&submitted](wxArrayString& files, const wxString& queue, int options) {
      submitted.push_back({files, queue, options});
      return true;
    };
  };
  OpenWith();
  EXPECT_TRUE(Enabled(ID_XQ_BUTTON_PRINT_TEST_PAGE));
  // Not while the page would print other values than the saved ones.
  Tick(ID_XQ_CHECKBOX_MIRROR, true);
  EXPECT_FALSE(Enabled(ID_XQ_BUTTON_PRINT_TEST_PAGE));
  Save();
  EXPECT_TRUE(Enabled(ID_XQ_BUTTON_PRINT_TEST_PAGE));

  Click(ID_XQ_BUTTON_PRINT_TEST_PAGE);
  ASSERT_EQ(1u, submitted.size());
  const std::string testPage = m_env->support() + "Data/VarnixTestPage.pdf";
  EXPECT_EQ(Strings({testPage.c_str()}), submitted[0].files);
  EXPECT_EQ("Plates", submitted[0].queue);
  EXPECT_EQ(1, submitted[0].options) << "raster output deleted after printing";
  EXPECT_FALSE(m_editor->IsShown());
  // The support folder holds the real page, staged by the build.
  EXPECT_EQ(0u, FileText(testPage).rfind("%PDF-", 0));
}

TEST_F(QueuePages, AMissingTestPageIsToldOnScreenAndLoggedAndNothingSubmitted) {
  int submissions = 0;
  m_adjustData = [&submissions](TQueueEditorData& data) {
    // The changed name points to a file that does not exist, while the real test page stays
    // untouched for other tests.
    data.testPageFile += ".gone";
    data.submitJob = [&submissions](wxArrayString&, const wxString&, int) { return ++submissions > 0; };
  };
  OpenWith();
  std::vector<Seen> seen;
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_PRINT_TEST_PAGE), BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("Unable to find print test file!", seen[0].message);
  EXPECT_TRUE(seen[0].style & wxICON_ERROR);
  EXPECT_EQ(0, submissions);
  EXPECT_TRUE(m_log->Contains("Unable to find print test file!"));
  // The editor closes after the message, just as it does after a successful submission.
  EXPECT_FALSE(m_editor->IsShown());
}

// ---- Calibration ------------------------------------------------------------------------------

std::vector<int> StraightLine() {
  // The curve that changes nothing: Value Y equals Value X, so point 5 is at 2500 and point 20 at
  // 10000.
  std::vector<int> positions;
  for (int i = 0; i < kPoints; ++i) positions.push_back(500 * i);
  return positions;
}

TEST_F(QueuePages, ResetUntickAndDragGiveTheirCurves) {
  OpenWith([](CQueueDocument& q) {
    q.SetCurveControlPoint(6, true, false);
    q.SetCurveValueY(6, 50, false);
  });
  EXPECT_EQ((std::vector<int>{0, 6, 20}), TickedBoxes());
  EXPECT_EQ(5000, Sliders()[6]);
  // Point 3 lies halfway between the control points 0 and 6, so its value is half of 50.
  EXPECT_EQ(2500, Sliders()[3]) << "a derived point shown where it follows";

  Click(ID_XQ_BUTTON_RESET_CURVE);
  EXPECT_EQ(StraightLine(), Sliders());
  EXPECT_EQ((std::vector<int>{0, 20}), TickedBoxes());
  EXPECT_TRUE(Copy().IsModified());

  Tick(ID_XQ_CHECKBOX_POINT_FIRST + 20, false);
  // Without its last control point the curve runs as if it reached 100 at Value X 105, one step
  // beyond the end. Point 20 then has 100 x 100 / 105 = 95.238, and the slider drops the rest:
  // 9523.
  EXPECT_EQ(9523, Sliders()[20]);
  EXPECT_NEAR(95.238095, Copy().GetCurveValueY(20), 1e-6);
  EXPECT_EQ((std::vector<int>{0}), TickedBoxes());

  Click(ID_XQ_BUTTON_RESET_CURVE);
  // A drag sets whole values: the position 3075 gives 30. The points below lie on the line from 0
  // to 30, 300 a step; those above on the line from 30 to 100, 700 a step.
  Drag(10, 3075);
  std::vector<int> expected;
  for (int i = 0; i < kPoints; ++i) expected.push_back(i <= 10 ? 300 * i : 3000 + 700 * (i - 10));
  expected[10] = 3075;  // the dragged slider stays where the user left it
  EXPECT_EQ(expected, Sliders());
  EXPECT_EQ((std::vector<int>{0, 10, 20}), TickedBoxes());
  EXPECT_EQ(30, Copy().GetCurveValueY(10));
  EXPECT_EQ("50", Find<wxChoice>(ID_XQ_CHOICE_CURVE_VALUEX)->GetStringSelection());
  EXPECT_EQ("30.00", Text(ID_XQ_TEXTCTRL_CURVE_VALUEY));

  Save();
  const auto saved = Reread(QueuePath("Plates"));
  for (int i = 0; i < kPoints; ++i) {
    EXPECT_EQ(i == 0 || i == 10 || i == 20, saved->IsCurveControlPoint(i)) << i;
    if (saved->IsCurveControlPoint(i)) {
      // The integer division drops the 75 of the dragged slider: 3075 / 100 is 30, the value that
      // was stored.
      EXPECT_EQ(expected[i] / 100, saved->GetCurveValueY(i)) << i;
    }
  }
}

TEST_F(QueuePages, EverySliderChangeMovesTheCurveNotOnlyDragging) {
  OpenWith();
  // Keys, the wheel and clicks beside the thumb report the new value only.
  auto* slider = Find<wxSlider>(ID_XQ_SLIDER_FIRST + 4);
  slider->SetValue(4000);
  // No scroll event goes with it, unlike in Drag, so the curve must follow from this event alone.
  Send(slider, wxEVT_SLIDER, 4000);
  EXPECT_TRUE(Copy().IsCurveControlPoint(4));
  EXPECT_EQ(40, Copy().GetCurveValueY(4));
  // A quarter of the way to point 4, so a quarter of 40.
  EXPECT_EQ(1000, Sliders()[1]) << "the derived points follow";
  EXPECT_EQ((std::vector<int>{0, 4, 20}), TickedBoxes());
  EXPECT_EQ("20", Find<wxChoice>(ID_XQ_CHOICE_CURVE_VALUEX)->GetStringSelection());
  EXPECT_EQ("40.00", Text(ID_XQ_TEXTCTRL_CURVE_VALUEY));
}

TEST_F(QueuePages, LookingAtAPointShowsItsValueWithoutPinningIt) {
  OpenWith();
  // Gives the derived points values with many decimals, so a rounding of them would be noticed.
  // Saving then clears the modified mark.
  Tick(ID_XQ_CHECKBOX_POINT_FIRST + 20, false);
  Save();
  ASSERT_FALSE(Copy().IsCurveControlPoint(3));
  const double derived = Copy().GetCurveValueY(3);  // 15 x 100 / 105
  Choose(ID_XQ_CHOICE_CURVE_VALUEX, 3);
  EXPECT_EQ("14.29", Text(ID_XQ_TEXTCTRL_CURVE_VALUEY));
  EXPECT_FALSE(Copy().IsCurveControlPoint(3));
  // Compared exactly: the field shows 14.29 for 14.2857, and writing the shown text back would
  // change the value.
  EXPECT_EQ(derived, Copy().GetCurveValueY(3));
  EXPECT_FALSE(Copy().IsModified());
  EXPECT_EQ((std::vector<int>{0}), TickedBoxes());
}

TEST_F(QueuePages, TypingAValueAppliesEachTextOnTheWay) {
  OpenWith();
  Choose(ID_XQ_CHOICE_CURVE_VALUEX, 5);  // 25 %
  std::vector<double> values;
  for (const char* text : {"3", "33", "33,", "33,5"}) {
    Type(ID_XQ_TEXTCTRL_CURVE_VALUEY, text);
    values.push_back(Copy().GetCurveValueY(5));
  }
  // "33," counts as 33, so a decimal comma can be typed without the value jumping or a message
  // coming up in between.
  EXPECT_EQ((std::vector<double>{3, 33, 33, 33.5}), values);
  EXPECT_EQ((std::vector<int>{0, 5, 20}), TickedBoxes());
  EXPECT_EQ(3350, Sliders()[5]);
  // A text that is no number is ignored.
  Type(ID_XQ_TEXTCTRL_CURVE_VALUEY, "x");
  EXPECT_EQ(33.5, Copy().GetCurveValueY(5));
}

TEST_F(QueuePages, AValueOutsideTheTonesIsRefusedWhereItIsTyped) {
  OpenWith();
  Choose(ID_XQ_CHOICE_CURVE_VALUEX, 5);  // 25 %
  const std::vector<int> straight = Sliders();
  // The last of these is just above the limit and typed with a comma, so it shows that the comma
  // is read as a decimal sign before the range is checked.
  for (const char* refused : {"250", "-5", "100,5"}) {
    std::vector<Seen> seen;
    wxTEST_DIALOG(Type(ID_XQ_TEXTCTRL_CURVE_VALUEY, refused), BoxAnswer(wxID_OK, &seen));
    ASSERT_EQ(1u, seen.size()) << refused;
    EXPECT_EQ("Value Y must be between 0 and 100.", seen[0].message);
    EXPECT_EQ("25.00", Text(ID_XQ_TEXTCTRL_CURVE_VALUEY)) << "the point's value again after " << refused;
    EXPECT_EQ(straight, Sliders()) << refused;
    EXPECT_EQ((std::vector<int>{0, 20}), TickedBoxes()) << refused;
  }
  EXPECT_FALSE(Copy().IsModified());
  // Typed on the way to a value within the tones, each text is taken.
  for (const char* text : {"1", "10", "100"}) Type(ID_XQ_TEXTCTRL_CURVE_VALUEY, text);
  EXPECT_EQ(100, Copy().GetCurveValueY(5));
}

TEST_F(QueuePages, AQueueFilesCurveOutsideTheTonesIsNeitherStoredNorSaved) {
  // The folder has to exist, since the directory iterator below would throw on a missing one.
  fs::create_directories(m_env->support() + "Calibration");
  OpenWith([](CQueueDocument& q) {
    q.SetCurveControlPoint(4, true, false);
    // The document itself accepts 250 and writes it, so the editor opens on a queue with a bad
    // point that nobody typed.
    q.SetCurveValueY(4, 250, false);
  });
  const std::string before = FileText(QueuePath("Plates"));
  const wxString refusal = "Value Y of the calibration point at Value X 20 must be between 0 and 100.\n\n";
  std::vector<Seen> seen;
  // Just a message box is expected. The curve is refused before any file is asked for, and a file
  // dialog here would fail the test.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_SAVE_CURVE_AS), BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(refusal, seen[0].message);
  EXPECT_EQ(0, std::distance(fs::directory_iterator(m_env->support() + "Calibration"), fs::directory_iterator()));

  // Nothing was edited, so the mark is needed to make OK try to store the queue.
  Copy().SetModified(true);
  seen.clear();
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_OK), BoxAnswer(wxID_OK, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ(refusal, seen[0].message);
  EXPECT_EQ(before, FileText(QueuePath("Plates")));

  // The point set within the tones, the queue is stored.
  Choose(ID_XQ_CHOICE_CURVE_VALUEX, 4);
  Type(ID_XQ_TEXTCTRL_CURVE_VALUEY, "25");
  Click(ID_XQ_BUTTON_OK);
  EXPECT_FALSE(m_editor->IsShown());
  EXPECT_EQ(25, Reread(QueuePath("Plates"))->GetCurveValueY(4));
}

// The curve files go through the toolkit's file dialog. The folder is not created by this fixture:
// a test that needs it creates it first.
class CurveFiles : public QueuePages {
 protected:
  std::string CalibrationDir() { return m_env->support() + "Calibration"; }
};

TEST_F(CurveFiles, ASavedCurveReloadsIdentically) {
  fs::create_directories(CalibrationDir());
  OpenWith();
  Drag(4, 3300);
  Choose(ID_XQ_CHOICE_CURVE_VALUEX, 12);
  Type(ID_XQ_TEXTCTRL_CURVE_VALUEY, "71.25");
  Tick(ID_XQ_CHECKBOX_POINT_FIRST + 20, false);
  // Noted before saving. The curve holds whole and fractional control points, derived ones and an
  // unticked last point, each of which could be lost on the way through a file.
  const std::vector<int> shown = Sliders(), ticked = TickedBoxes();

  wxString startFolder;
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_SAVE_CURVE_AS),
                FileAnswer(wxString::FromUTF8(CalibrationDir() + "/proof"), &startFolder));
  EXPECT_EQ(wxString::FromUTF8(CalibrationDir()), startFolder);
  const std::string file = CalibrationDir() + "/proof.xml";
  ASSERT_TRUE(guitest::FileExists(file));

  Click(ID_XQ_BUTTON_RESET_CURVE);
  // Makes sure that the reset really changed the curve; otherwise the comparison after loading
  // would pass even if nothing had been loaded.
  ASSERT_NE(shown, Sliders());
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_LOAD_CURVE_FROM), FileAnswer(wxString::FromUTF8(file), &startFolder));
  EXPECT_EQ(wxString::FromUTF8(CalibrationDir()), startFolder);
  EXPECT_EQ(shown, Sliders());
  // Reset ticks point 20, so it is unticked here only if loading takes control points away as well
  // as adding them.
  EXPECT_EQ(ticked, TickedBoxes());
  EXPECT_EQ(71.25, Copy().GetCurveValueY(12));
}

TEST_F(CurveFiles, SavingAsksBeforeReplacingTheFileReallyWritten) {
  fs::create_directories(CalibrationDir());
  const std::string existing = CalibrationDir() + "/proof.xml";
  guitest::WriteFile(existing, "keep");
  OpenWith();
  // Named without ".xml", the file written is proof.xml: asked first.
  std::vector<Seen> seen;
  // The two dialogs are answered in the order given: first the file dialog, then the question. The
  // chosen name "proof" does not exist itself, so the question has to be about the name with the
  // extension added.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_SAVE_CURVE_AS), FileAnswer(wxString::FromUTF8(CalibrationDir() + "/proof")),
                BoxAnswer(wxID_NO, &seen));
  ASSERT_EQ(1u, seen.size());
  EXPECT_NE(wxNOT_FOUND, seen[0].message.Find(wxString::FromUTF8(existing)));
  EXPECT_EQ("keep", FileText(existing));

  wxTEST_DIALOG(Click(ID_XQ_BUTTON_SAVE_CURVE_AS), FileAnswer(wxString::FromUTF8(CalibrationDir() + "/proof")),
                BoxAnswer(wxID_YES));
  CCalibrationReader written;
  ASSERT_TRUE(written.LoadFile(wxString::FromUTF8(existing)));
  // The old text "keep" is no curve, so a file that loads and has its last point is the new one.
  EXPECT_TRUE(written.GetCalibrationItemPoint(20));

  // Another extension is kept, and ".xml" added after it.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_SAVE_CURVE_AS), FileAnswer(wxString::FromUTF8(CalibrationDir() + "/proof.txt")));
  EXPECT_TRUE(guitest::FileExists(CalibrationDir() + "/proof.txt.xml"));
  // Cancelled, nothing is written.
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_SAVE_CURVE_AS), FileAnswer(wxString()));
  // proof.xml and proof.txt.xml are the two files in the folder, and 2 + 1 is 3. A file written in
  // spite of Cancel would make it 4.
  EXPECT_EQ(3u, std::distance(fs::directory_iterator(CalibrationDir()), fs::directory_iterator()) + 1);
}

TEST_F(CurveFiles, AFailedSaveIsReportedAndAnUnwritableFolderOffersHome) {
  fs::create_directories(CalibrationDir());
  // Asserted because the save would simply succeed in a folder that still takes files, and the
  // rest of the test would check nothing.
  ASSERT_TRUE(Freeze(CalibrationDir()));
  OpenWith();
  wxString startFolder;
  std::vector<Seen> seen;
  // Although the dialog starts in the home folder, the answer names the frozen folder, so the
  // writing itself fails.
  const std::string target = CalibrationDir() + "/curve";
  wxTEST_DIALOG(Click(ID_XQ_BUTTON_SAVE_CURVE_AS), FileAnswer(wxString::FromUTF8(target), &startFolder),
                BoxAnswer(wxID_OK, &seen));
  EXPECT_EQ(wxString::FromUTF8(m_env->home()), startFolder);
  ASSERT_EQ(1u, seen.size());
  EXPECT_EQ("Unable to save the calibration curve file: <" + target + ".xml>.", seen[0].message);
  EXPECT_EQ("File Save Error", seen[0].caption);
  EXPECT_FALSE(guitest::FileExists(target + ".xml"));
}

TEST_F(CurveFiles, AnUnreadableOrUnusableFileIsReportedAndTheCurveKept) {
  OpenWith();
  // A curve other than the straight one, so that a kept curve can be told from one that was reset
  // by the failed load.
  Drag(8, 6000);
  const std::vector<int> shown = Sliders();
  // The first file breaks off inside a tag and is refused as a whole, with no reason added. The
  // other two are well-formed, and the message names the point and the text that was refused.
  const struct {
    const char* name;
    const char* text;
    const char* why;  // the refused point and value, after the file's name
  } files[] = {{"broken.xml", "<CalibrationCurve><CurveControlPoint", ""},
               {"above.xml", "<CalibrationCurve><CurveControlPoint PointID='4' ValueX='20' ValueY='250.00'/>"
                             "</CalibrationCurve>",
                "\n\nThe point at Value X 20 has the Value Y \"250.00\", which is not a number between 0 and 100."},
               {"letters.xml", "<CalibrationCurve><CurveControlPoint PointID='4' ValueX='20' ValueY='abc'/>"
                               "</CalibrationCurve>",
                "\n\nThe point at Value X 20 has the Value Y \"abc\", which is not a number between 0 and 100."}};
  for (const auto& file : files) {
    const std::string path = m_env->home() + "/" + file.name;
    guitest::WriteFile(path, file.text);
    std::vector<Seen> seen;
    wxTEST_DIALOG(Click(ID_XQ_BUTTON_LOAD_CURVE_FROM), FileAnswer(wxString::FromUTF8(path)),
                  BoxAnswer(wxID_OK, &seen));
    ASSERT_EQ(1u, seen.size()) << file.name;
    EXPECT_EQ("Unable to load the calibration curve file: <" + path + ">." + file.why, seen[0].message);
    EXPECT_EQ("File Load Error", seen[0].caption);
    // Checked after each file, so a load that fails halfway must not have moved any point.
    EXPECT_EQ(shown, Sliders()) << file.name;
  }
}

}  // namespace
