// The queue editor's work on the application's queues, without a window:
// the queue being edited (the source queue) and the private copy that
// holds its edited values; storing the copy into the source queue's file;
// the loop that asks for a new queue's name; new, save as, rename and
// delete on the queue list; and which printers lose their job queue. What
// must be asked of the user comes through the callbacks the window hands
// in; everything shown in a box is built here.
#pragma once
#include <functional>
#include <memory>

#include <wx/string.h>

class CQueueDocument;
class CQueueList;

// What the name loop asks of the user.
struct TQueueNamePrompts {
  // The text the user typed; empty when the user gives up.
  std::function<wxString()> ask;
  // Tells why the name cannot be taken; the loop then asks again.
  std::function<void(const wxString& why)> refuse;
  // The name is taken: asks the question and answers whether the user
  // wants to enter another name.
  std::function<bool(const wxString& question)> askAnother;
};

// The outcome of a rename.
struct TQueueRename {
  bool renamed = false;
  wxString oldPath;
  // The old file could not be deleted: it comes back as a queue of its
  // own at the next start.
  bool oldFileLeft = false;
};

class CQueueEditorSession {
 public:
  // printerListFile: "printerdesc", the printers and the queues they use.
  CQueueEditorSession(CQueueList& queues, const wxString& printerListFile);
  ~CQueueEditorSession();
  CQueueEditorSession(const CQueueEditorSession&) = delete;
  CQueueEditorSession& operator=(const CQueueEditorSession&) = delete;

  // Takes the list's current queue, or its first when the current one is
  // not listed, and fills the copy with its values, unmodified.
  void Begin();

  CQueueList& Queues() const { return m_queues; }
  // The queue being edited; null when the list has none.
  CQueueDocument* Source() const { return m_source; }
  // The private copy: one object for the editor's life, refilled from each
  // queue taken. Its path and name stay empty.
  CQueueDocument& Copy() const { return *m_copy; }
  bool IsModified() const;

  // Makes the queue the source and refills the copy with its values,
  // unmodified.
  void Take(CQueueDocument* queue);

  // Copies the edited values into the source queue and writes its file.
  // False when there is no source queue, or (with failedPath set) when the
  // file cannot be written: the source queue then keeps the values its file
  // has, unmodified, and the copy stays modified.
  bool Store(wxString* failedPath);

  // Asks until a usable name for a new queue is given: trimmed, a valid
  // file name of at most CQueueList::kMaxQueueNameBytes that no listed
  // queue has in any letter case, and nothing in the queues folder that the
  // new queue's file would replace (a link that its save replaces itself,
  // as in the shared folder, leaves the name free). False when the user
  // gives up.
  bool AskNewName(const TQueueNamePrompts& prompts, wxString* name) const;

  // A new default queue, or one with the edited values, saved under the
  // name and listed; the source stays as it is (Take it). Null, with
  // nothing listed, when it cannot be saved.
  CQueueDocument* AddNew(const wxString& name);
  CQueueDocument* AddCopy(const wxString& name);

  // Gives the source queue the new name (its file written anew first).
  TQueueRename Rename(const wxString& name);

  // Deletes the source queue's file and takes the queue out of the list;
  // there is no source queue afterwards. False, with the queue kept, when
  // the file stays.
  bool Delete();

  // Which printers send their jobs to the source queue, as the sentence
  // that tells the user; empty when none does.
  wxString PrintersLosingQueue() const;

 private:
  CQueueList& m_queues;
  wxString m_printerListFile;
  CQueueDocument* m_source = nullptr;  // the list's; not owned
  std::unique_ptr<CQueueDocument> m_copy;
};
