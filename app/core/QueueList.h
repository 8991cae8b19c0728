// The application's queues: the queue documents loaded from the queues
// folder, in list order, and the current queue (the one chosen in the main
// window, the default of every submission). Display-free; main thread only
// (worker threads work on copies of queues). The list owns its documents.
//
// What the queue editor uses:
//   Documents()       the documents in list order (CQueueDocumentList, key =
//                     the queue file's path); read it, change it only
//                     through the operations below.
//   Find(name)        the first queue named exactly so (case counts), or null.
//   PathForName(name) the file of a queue of that name: queues folder +
//                     name + ".ini" (to test the disk before asking).
//   CheckName(name)   whether a queue may take that name: not empty; a
//                     plain file name (no "/" or "\", no control
//                     character, not "." or "..", so the file stays inside
//                     the queues folder); not hidden (no leading "."); at
//                     most kMaxQueueNameBytes long; and no listed
//                     queue of that name in any letter case (two files
//                     differing only in case are one file on a
//                     case-insensitive disk).
//   Add(doc, name)    saves the new document as PathForName(name), then
//                     appends it; null, with the document freed and
//                     nothing added, when the name is refused or the save
//                     fails.
//   Rename(q, name)   writes q to the new file first; only once that has
//                     succeeded deletes the old file (a failed delete is
//                     logged, told through the optional flag, and the
//                     rename stands) and moves q to the end of the list. False, with nothing changed, when the
//                     name is refused or the new file cannot be written.
//   Delete(q)         deletes q's file first; only then takes q out of the
//                     list and frees it. When q was current, the first
//                     queue of the list (or none) becomes current. False,
//                     with q still listed, when the file stays.
//   Current(), SetCurrent(q)
// Documents are always taken out by their identity, never by a name.
#pragma once
#include <climits>
#include <cstddef>
#include <memory>

#include <wx/string.h>

#include "QueueDocument.h"

class CQueueList {
public:
  // Why a name is refused (CheckName).
  enum class NameCheck { Ok, Empty, NotAFileName, LeadingDot, TooLong, Taken };
  // The longest file name the file systems take, in bytes.
  static constexpr std::size_t kMaxFileNameBytes = NAME_MAX;
  // The longest name a queue may be given, in UTF-8 bytes. Each job of a
  // queue gets a folder named "<file>[<queue>]" within kMaxFileNameBytes:
  // this leaves 125 bytes for the file name and its "-N" number. Queues
  // with longer names that are already on disk still load, and their jobs
  // run with the file names cut shorter.
  static constexpr std::size_t kMaxQueueNameBytes = 128;

  CQueueList();
  ~CQueueList();
  CQueueList(const CQueueList&) = delete;
  CQueueList& operator=(const CQueueList&) = delete;

  // Loads every "*.ini" file directly in folder (hidden ones too) in name
  // order, so the first queue is the same on every start, as
  // twListSupportFolder lists them: subfolders, links and files too large
  // for a queue are logged and passed over. A file that does not load is
  // logged and skipped. The first queue loaded becomes current when none
  // is. Folder becomes the queues folder of the list. Answers how many
  // queue files were found (loaded or not).
  std::size_t Load(const wxString& folder);
  // The queues folder given to Load or SetFolder.
  const wxString& GetFolder() const { return m_folder; }
  void SetFolder(const wxString& folder) { m_folder = folder; }

  // A new default queue saved as "Default.ini" in the queues folder,
  // appended, logged and made current; null when it cannot be saved, or
  // when the save would take the place of something there that Load passed
  // over (a link of the user's own, which the save would write through, a
  // file too large): that stays, and the log says so.
  CQueueDocument* CreateDefault();

  CQueueDocumentList* Documents() { return &m_documents; }
  const CQueueDocumentList* Documents() const { return &m_documents; }
  bool IsEmpty() const { return m_documents.IsEmpty(); }
  std::size_t Count() const { return m_documents.GetCount(); }
  bool Contains(const CQueueDocument* queue) const;
  CQueueDocument* First() const;
  CQueueDocument* Find(const wxString& name) const;

  wxString PathForName(const wxString& name) const;
  NameCheck CheckName(const wxString& name) const;

  CQueueDocument* Add(std::unique_ptr<CQueueDocument> queue, const wxString& name);
  // oldFileRemoved (optional) tells whether the old file went.
  bool Rename(CQueueDocument* queue, const wxString& name, bool* oldFileRemoved = nullptr);
  bool Delete(CQueueDocument* queue);

  // The current queue, an element of the list, or null.
  CQueueDocument* Current() const { return m_current; }
  void SetCurrent(CQueueDocument* queue) { m_current = queue; }
  // The current queue's name; empty when there is none.
  wxString CurrentName() const;
  // Keeps the current queue when it is listed, else makes the first queue
  // current; with no queue listed nothing changes.
  void KeepCurrentListed();

  // Frees every document; no queue is current afterwards.
  void Clear();

private:
  wxString m_folder;
  CQueueDocumentList m_documents{wxKEY_STRING};
  CQueueDocument* m_current = nullptr;
};
