/*
 * Edits a queue through a private copy: values go from a listed queue into the copy and return to
 * it only in Store, while AddCopy puts them into a new queue instead. Begin and Take set the
 * source pointer and refill the copy together, so what is edited belongs to the queue that Store
 * writes. The name that AskNewName yields is meant for the calls that pass one on to the queue
 * list. Without a source, Store, Rename, Delete and PrintersLosingQueue change nothing and return
 * their failed or empty result.
 */
#include "QueueEditorSession.h"

#include <wx/intl.h>

#include "AtomicFile.h"
#include "QueueDocument.h"
#include "QueueEditorChecks.h"
#include "QueueList.h"

CQueueEditorSession::CQueueEditorSession(CQueueList& queues, const wxString& printerListFile)
    : m_queues(queues), m_printerListFile(printerListFile), m_copy(new CQueueDocument) {}

// Defaulted here and not in the header, because the unique_ptr member needs the complete
// CQueueDocument to delete it.
CQueueEditorSession::~CQueueEditorSession() = default;

void CQueueEditorSession::Begin() {
  m_source = m_queues.Current();
  if (!m_queues.Contains(m_source)) m_source = m_queues.First();
  if (m_source) m_copy->CopyValuesFromDocument(m_source);
  // Cleared after the filling, so that taking over the values does not count as an edit. With no
  // queue to take, the copy keeps the values it had.
  m_copy->SetModified(false);
}

bool CQueueEditorSession::IsModified() const { return m_copy->IsModified(); }

void CQueueEditorSession::Take(CQueueDocument* queue) {
  m_source = queue;
  m_copy->CopyValuesFromDocument(queue);
  m_copy->SetModified(false);
}

bool CQueueEditorSession::Store(wxString* failedPath) {
  if (!m_source) return false;
  // Keep the source's values, so that a queue whose file cannot be written
  // stays as its file has it.
  CQueueDocument saved;
  saved.CopyValuesFromDocument(m_source);
  // Save works on the source itself, so the edited values must go in first, and the old ones must
  // have been put aside before that.
  m_source->CopyValuesFromDocument(m_copy.get());
  if (!m_source->Save()) {
    m_source->CopyValuesFromDocument(&saved);
    m_source->SetModified(false);
    if (failedPath) *failedPath = m_source->GetPath();
    return false;
  }
  m_copy->SetModified(false);
  return true;
}

bool CQueueEditorSession::AskNewName(const TQueueNamePrompts& prompts, wxString* name) const {
  for (;;) {
    wxString answer = prompts.ask();
    answer.Trim(true).Trim(false);
    // Blanks alone are trimmed to nothing and so count as giving up.
    if (answer.empty()) return false;

    // Still empty after the switch, it means that the name is well formed but in use, by a listed
    // queue or by something at its path. That case leads to the askAnother question instead of
    // refuse.
    wxString refusal;
    switch (m_queues.CheckName(answer)) {
      case CQueueList::NameCheck::Ok:
        // A link planted in the shared folder is no queue and the save
        // replaces it, as every save does there.
        if (!twSaveWouldReplaceSomething(static_cast<const char*>(m_queues.PathForName(answer).fn_str()))) {
          *name = answer;
          return true;
        }
        break;
      case CQueueList::NameCheck::Taken:
        break;
      case CQueueList::NameCheck::LeadingDot:
        refusal = _("A queue name may not begin with \".\": its file would be hidden.");
        break;
      case CQueueList::NameCheck::TooLong:
        refusal = wxString::Format(_("The queue name is too long: it may take at most %d bytes, so that "
                                     "the folders of its jobs keep room for the file names. A letter "
                                     "outside A to Z may take two bytes or more."),
                                   int(CQueueList::kMaxQueueNameBytes));
        break;
      default:
        refusal = _("A queue name is a file name: it may not contain \"/\", \"\\\" or control "
                    "characters, nor be \".\" or \"..\".");
        break;
    }
    if (!refusal.empty()) {
      prompts.refuse(refusal);
      continue;
    }
    if (!prompts.askAnother(wxString::Format(_("Queue <%s> already exists!\nEnter new name?"), answer)))
      return false;
  }
}

CQueueDocument* CQueueEditorSession::AddNew(const wxString& name) {
  auto queue = std::make_unique<CQueueDocument>();
  queue->CreateNewQueue();
  return m_queues.Add(std::move(queue), name);
}

// The values come from the copy, not from the source, so edits not yet stored go into the new
// queue while the source keeps its own.
CQueueDocument* CQueueEditorSession::AddCopy(const wxString& name) {
  auto queue = std::make_unique<CQueueDocument>();
  queue->CopyValuesFromDocument(m_copy.get());
  return m_queues.Add(std::move(queue), name);
}

TQueueRename CQueueEditorSession::Rename(const wxString& name) {
  TQueueRename outcome;
  if (!m_source) return outcome;
  // Read before the renaming, which gives the queue another path.
  outcome.oldPath = m_source->GetPath();
  bool oldFileRemoved = true;
  outcome.renamed = m_queues.Rename(m_source, name, &oldFileRemoved);
  outcome.oldFileLeft = outcome.renamed && !oldFileRemoved;
  return outcome;
}

bool CQueueEditorSession::Delete() {
  if (!m_source || !m_queues.Delete(m_source)) return false;
  // The queue is gone from the list, so the pointer must not be used again.
  m_source = nullptr;
  return true;
}

wxString CQueueEditorSession::PrintersLosingQueue() const {
  if (!m_source) return wxString();
  const wxArrayString printers = PrintersUsingQueue(m_printerListFile, m_source->GetName());
  if (printers.empty()) return wxString();
  // The number of printers picks the sentence. The escape character 0 makes wxJoin leave the names
  // as they are: "A" and "B" give "A,B".
  return wxString::Format(wxPLURAL("Printer <%s> sends its jobs to queue <%s>.",
                                   "Printers <%s> send their jobs to queue <%s>.", printers.size()),
                          wxJoin(printers, ',', 0), m_source->GetName());
}
