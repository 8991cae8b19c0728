// The mouse wheel over the Calibration page, turned on the X server itself
// (the XTest extension): over a slider without the focus it scrolls the
// page (without toolkit warnings) and leaves the curve alone; the slider
// with the focus takes it.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>

#include "EditorTestSupport.h"

namespace {

// The pointer of the X server, moved and turned through XTest. The X
// libraries are reached at run time: their headers' macros clash with C++.
class ServerPointer {
 public:
  ServerPointer()
      : m_x11(dlopen("libX11.so.6", RTLD_NOW)), m_xtest(dlopen("libXtst.so.6", RTLD_NOW)) {
    if (!m_x11 || !m_xtest) return;
    m_open = reinterpret_cast<OpenFunction>(dlsym(m_x11, "XOpenDisplay"));
    m_flush = reinterpret_cast<DisplayFunction>(dlsym(m_x11, "XFlush"));
    m_close = reinterpret_cast<DisplayFunction>(dlsym(m_x11, "XCloseDisplay"));
    m_button = reinterpret_cast<ButtonFunction>(dlsym(m_xtest, "XTestFakeButtonEvent"));
    m_motion = reinterpret_cast<MotionFunction>(dlsym(m_xtest, "XTestFakeMotionEvent"));
    if (m_open && m_flush && m_close && m_button && m_motion) m_display = m_open(nullptr);
  }
  ~ServerPointer() {
    if (m_display) m_close(m_display);
    if (m_xtest) dlclose(m_xtest);
    if (m_x11) dlclose(m_x11);
  }
  bool Usable() const { return m_display != nullptr; }

  void MoveTo(const wxPoint& screen) {
    m_motion(m_display, -1, screen.x, screen.y, 0);
    m_flush(m_display);
  }
  // One notch of the wheel towards the user (down): button 5 of the server.
  void TurnWheelDown() {
    const unsigned wheelDown = 5;
    m_button(m_display, wheelDown, 1, 0);
    m_button(m_display, wheelDown, 0, 0);
    m_flush(m_display);
  }

 private:
  using Display = void;
  using OpenFunction = Display* (*)(const char*);
  using DisplayFunction = int (*)(Display*);
  using ButtonFunction = int (*)(Display*, unsigned, int, unsigned long);
  using MotionFunction = int (*)(Display*, int, int, int, unsigned long);
  void* m_x11;
  void* m_xtest;
  OpenFunction m_open = nullptr;
  DisplayFunction m_flush = nullptr, m_close = nullptr;
  ButtonFunction m_button = nullptr;
  MotionFunction m_motion = nullptr;
  Display* m_display = nullptr;
};

// Runs the event loop until the condition holds; false when it did not
// within a generous time.
bool WaitFor(const std::function<bool()>& condition) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    wxTheApp->Yield(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Standard error goes into a file while the object lives.
class CapturedStandardError {
 public:
  CapturedStandardError() : m_path(wxFileName::CreateTempFileName("stderr")) {
    std::fflush(stderr);
    m_saved = dup(STDERR_FILENO);
    const int file = open(m_path.fn_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    dup2(file, STDERR_FILENO);
    close(file);
  }
  ~CapturedStandardError() {
    Restore();
    wxRemoveFile(m_path);
  }
  // Ends the capture and answers what was written.
  std::string Text() {
    Restore();
    return guitest::ReadFile(std::string(m_path.utf8_str()));
  }

 private:
  void Restore() {
    if (m_saved < 0) return;
    std::fflush(stderr);
    dup2(m_saved, STDERR_FILENO);
    close(m_saved);
    m_saved = -1;
  }
  wxString m_path;
  int m_saved = -1;
};

wxPoint ViewStart(wxScrolledWindow* page) {
  int x = 0, y = 0;
  page->GetViewStart(&x, &y);
  return wxPoint(x, y);
}

wxPoint CentreOnScreen(wxWindow* window) {
  return window->ClientToScreen(wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
}

class CalibrationWheel : public editortest::EditorFixture {};

TEST_F(CalibrationWheel, ScrollsThePageUnlessTheSliderHasTheFocus) {
  ServerPointer pointer;
  if (!pointer.Usable()) GTEST_SKIP() << "the X server offers no XTest";
  WriteQueue("Default");
  LoadQueues("Default");
  Open();
  auto* notebook = Find<wxNotebook>(ID_XQ_NOTEBOOK);
  auto* page = Find<wxScrolledWindow>(ID_XQ_PAGE_CALIBRATION);
  ASSERT_TRUE(notebook && page);
  notebook->SetSelection(notebook->FindPage(page));
  guitest::Yield();
  const int point = 5;
  auto* slider = Find<wxSlider>(ID_XQ_SLIDER_FIRST + point);
  auto* control = Find<wxCheckBox>(ID_XQ_CHECKBOX_POINT_FIRST + point);
  ASSERT_TRUE(slider && control);

  // Over a slider without the focus: the page moves, the curve does not.
  Find<wxWindow>(ID_XQ_BUTTON_CANCEL)->SetFocus();
  guitest::Yield();
  const int value = slider->GetValue();
  const wxPoint start = ViewStart(page);
  pointer.MoveTo(CentreOnScreen(slider));
  guitest::Yield();
  CapturedStandardError errors;
  pointer.TurnWheelDown();
  EXPECT_TRUE(WaitFor([&] { return ViewStart(page) != start; })) << "the page did not scroll";
  guitest::Yield();
  EXPECT_EQ(std::string::npos, errors.Text().find("Gtk-CRITICAL")) << "scrolling warned";
  EXPECT_EQ(value, slider->GetValue());
  EXPECT_FALSE(control->GetValue()) << "the point was pinned";

  // The slider with the focus takes the wheel; the page stays.
  page->Scroll(0, 0);
  guitest::Yield();
  slider->SetFocus();
  guitest::Yield();
  const wxPoint still = ViewStart(page);
  pointer.MoveTo(CentreOnScreen(slider));
  guitest::Yield();
  pointer.TurnWheelDown();
  EXPECT_TRUE(WaitFor([&] { return slider->GetValue() != value; })) << "the slider did not move";
  EXPECT_EQ(still, ViewStart(page));
}

}  // namespace
