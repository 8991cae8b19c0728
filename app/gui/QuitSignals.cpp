#include "QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <wx/dialog.h>
#include <wx/evtloop.h>

namespace {

const int kSignals[2] = {SIGTERM, SIGINT};

// The pipe's writing end for the handler; -1 while no handler is set.
volatile sig_atomic_t g_writeEnd = -1;

}  // namespace

CQuitSignals::CQuitSignals(std::function<void(int)> onQuit) : m_onQuit(std::move(onQuit)) {
  if (pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return;
  m_source = wxEventLoopBase::AddSourceForFD(m_pipe[0], this, wxEVENT_SOURCE_INPUT);
  if (!m_source) return;
  g_writeEnd = m_pipe[1];
  for (int i = 0; i < 2; ++i) {
    struct sigaction action {};
    action.sa_handler = &CQuitSignals::Handle;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls go on: the quit is the main loop's to do.
    action.sa_flags = SA_RESTART;
    m_handled[i] = sigaction(kSignals[i], &action, &m_previous[i]) == 0;
  }
}

CQuitSignals::~CQuitSignals() {
  for (int i = 0; i < 2; ++i)
    if (m_handled[i]) sigaction(kSignals[i], &m_previous[i], nullptr);
  g_writeEnd = -1;
  delete m_source;  // stops the main loop's watch
  for (int fd : m_pipe)
    if (fd >= 0) close(fd);
}

void CQuitSignals::Handle(int signal) {
  // Only what a signal handler may do: one write, errno kept as it was.
  const int saved = errno;
  const int fd = g_writeEnd;
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (write(fd, &byte, 1) < 0) {
      // A full pipe already holds a quit that is on its way.
    }
  }
  errno = saved;
}

void CQuitSignals::OnReadWaiting() {
  unsigned char signals[64];
  for (ssize_t n; (n = read(m_pipe[0], signals, sizeof signals)) > 0;)
    for (ssize_t i = 0; i < n; ++i)
      if (m_onQuit) m_onQuit(signals[i]);
}

int COpenModals::Enter(wxDialog* dialog) {
  if (m_cancelling) return wxID_CANCEL;
  // A dialog whose ShowModal hands on to its base class's enters twice.
  if (std::find(m_open.begin(), m_open.end(), dialog) == m_open.end()) m_open.push_back(dialog);
  return wxID_NONE;  // shown as it would be
}

void COpenModals::Exit(wxDialog* dialog) { m_open.erase(std::remove(m_open.begin(), m_open.end(), dialog), m_open.end()); }

void COpenModals::CancelInnermost() {
  // The toolkit's message boxes are shown as its generic dialogs (see
  // CToolkitDialogs), which end as every other dialog does. One that is
  // ending already is not modal any more: its loop has yet to return.
  if (!m_open.empty() && m_open.back()->IsModal()) m_open.back()->EndModal(wxID_CANCEL);
}
