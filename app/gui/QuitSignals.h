// SIGTERM and SIGINT (a system shutting down, kill, Ctrl-C in a terminal)
// end the program in order, as Exit does: the signal handler only writes a
// byte into a pipe, the main loop watches the other end, and the quit runs
// on the main thread, where the toolkit may be used.
#pragma once
#include <signal.h>

#include <functional>
#include <vector>

#include <wx/evtloopsrc.h>
#include <wx/modalhook.h>

class wxDialog;
class wxEventLoopSource;

class CQuitSignals : private wxEventLoopSourceHandler {
 public:
  // Installs the handlers; onQuit runs on the main thread with the number
  // of each signal that arrives.
  explicit CQuitSignals(std::function<void(int signal)> onQuit);
  // Gives both signals their handlers of before back.
  ~CQuitSignals() override;
  CQuitSignals(const CQuitSignals&) = delete;
  CQuitSignals& operator=(const CQuitSignals&) = delete;

  // False when the pipe or the main loop's watch could not be made (the
  // signals then end the program as they did before).
  bool IsInstalled() const { return m_source != nullptr; }

 private:
  void OnReadWaiting() override;
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override {}
  static void Handle(int signal);

  std::function<void(int)> m_onQuit;
  int m_pipe[2] = {-1, -1};
  wxEventLoopSource* m_source = nullptr;
  struct sigaction m_previous[2];
  bool m_handled[2] = {false, false};
};

// The modal dialogs and message boxes that are open, innermost last: a
// quit without asking closes them first, as Cancel or Escape would, since
// the main loop ends only when they have ended.
class COpenModals : private wxModalDialogHook {
 public:
  COpenModals() { Register(); }
  ~COpenModals() override { Unregister(); }
  COpenModals(const COpenModals&) = delete;
  COpenModals& operator=(const COpenModals&) = delete;

  bool Any() const { return !m_open.empty(); }
  // Asks the innermost one to end, as its Cancel would. Only the innermost
  // dialog's loop runs: a dialog below it that was told to end would stay
  // on the screen with its loop running for ever. The next one is ended
  // once this one has returned: call again until none is open.
  void CancelInnermost();
  // From now on one that is asked for ends at once, unseen, as its Cancel
  // would: the quit without asking is under way, and neither an event
  // still waiting nor what a dialog does on its Cancel must hold it up with
  // a question nobody answers.
  void CancelFromNowOn() { m_cancelling = true; }

 private:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog* dialog) override;

  std::vector<wxDialog*> m_open;
  bool m_cancelling = false;
};
