/*
 * Keeps a list of queue documents, each backed by an .ini file in one folder, and tracks which of
 * them is current. Load sets that folder, from which the paths of new and renamed queues are
 * built, so it comes first. Adding and renaming go through CheckName and write the file before the
 * list changes. The list holds plain pointers that this class frees itself, in Delete and Clear.
 */
#include "QueueList.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "AtomicFile.h"
#include "SharedRoutines.h"
#include "SupportFiles.h"

namespace {
const char* const kQueueExtension = ".ini";
const char* const kDefaultQueueName = "Default";

// Deletes a file that is there; a file already gone counts as deleted.
bool RemoveQueueFile(const wxString& path) {
  // Links are not followed, so a dangling link still counts as present and is removed rather than
  // taken for a missing file.
  if (!wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW)) return true;
  bool removed;
  {
    wxLogNull quiet;  // reported below in our own words
    removed = wxRemoveFile(path);
  }
  if (!removed) wxLogError(_("Unable to delete the file <%s>!"), EscapeForLog(path));
  return removed;
}
}  // namespace

CQueueList::CQueueList() = default;

CQueueList::~CQueueList() { Clear(); }

std::size_t CQueueList::Load(const wxString& folder) {
  m_folder = folder;
  // Only the files in the folder itself are queues: another member of the
  // group may plant links and folders in it.
  const wxArrayString files = twListSupportFolder(folder, kQueueExtension, TFolderLinks::Skip);
  for (const wxString& path : files) {
    auto queue = std::make_unique<CQueueDocument>();
    if (!queue->LoadQueue(path)) {
      wxLogMessage(_("Unable to load the queue:\n<%s>."), EscapeForLog(path));
      continue;
    }
    // The unique_ptr lets go only after the document is listed; until then, leaving the loop body
    // frees it.
    m_documents.Append(path, queue.get());
    if (!m_current) m_current = queue.get();
    queue.release();
  }
  // Counts the files found, not the queues loaded: three files with one unreadable give 3 but add
  // two documents.
  return files.size();
}

CQueueDocument* CQueueList::CreateDefault() {
  const wxString path = PathForName(kDefaultQueueName);
  // A default queue file that Load could not read is still on disk though not listed, so CheckName
  // alone would not protect it from being overwritten.
  if (twSaveWouldReplaceSomething(std::string(path.fn_str()))) {
    wxLogMessage(_("The default queue is not created: something is in its place, <%s>."), EscapeForLog(path));
    return nullptr;
  }
  auto queue = std::make_unique<CQueueDocument>();
  if (!queue->CreateNewQueue()) return nullptr;
  CQueueDocument* added = Add(std::move(queue), kDefaultQueueName);
  if (!added) return nullptr;
  wxLogMessage(_("Default queue was created:\n<%s>."), EscapeForLog(added->GetPath()));
  m_current = added;
  return added;
}

bool CQueueList::Contains(const CQueueDocument* queue) const {
  // Compares pointers without dereferencing the argument, which lets Rename and Delete use this as
  // their guard against null or an unlisted queue.
  for (const CQueueDocument* listed : m_documents)
    if (listed == queue) return true;
  return false;
}

CQueueDocument* CQueueList::First() const {
  return m_documents.IsEmpty() ? nullptr : m_documents.GetFirst()->GetData();
}

CQueueDocument* CQueueList::Find(const wxString& name) const {
  for (CQueueDocument* queue : m_documents)
    if (queue->GetName() == name) return queue;
  return nullptr;
}

wxString CQueueList::PathForName(const wxString& name) const {
  wxString folder = m_folder;
  if (!folder.empty() && !wxFileName::IsPathSeparator(folder.Last()))
    folder += wxFileName::GetPathSeparator();
  return folder + name + kQueueExtension;
}

CQueueList::NameCheck CQueueList::CheckName(const wxString& name) const {
  if (name.empty()) return NameCheck::Empty;
  if (name == "." || name == "..") return NameCheck::NotAFileName;
  for (const wxUniChar c : name)
    if (c == '/' || c == '\\' || c < 0x20 || c == 0x7f) return NameCheck::NotAFileName;
  if (name.StartsWith(".")) return NameCheck::LeadingDot;
  // The limit is in UTF-8 bytes, not characters: "é" counts as two.
  if (name.utf8_str().length() > kMaxQueueNameBytes) return NameCheck::TooLong;
  // Case is ignored here, unlike in Find: with "Photo" listed, "photo" is taken. A rename that
  // changes only the case of a queue's own name is therefore refused too.
  for (const CQueueDocument* queue : m_documents)
    if (queue->GetName().IsSameAs(name, false)) return NameCheck::Taken;
  return NameCheck::Ok;
}

CQueueDocument* CQueueList::Add(std::unique_ptr<CQueueDocument> queue, const wxString& name) {
  if (!queue || CheckName(name) != NameCheck::Ok) return nullptr;
  const wxString path = PathForName(name);
  // If saving fails, nothing has been listed and the unique_ptr frees the document.
  if (!queue->SaveAs(path)) return nullptr;
  m_documents.Append(path, queue.get());
  return queue.release();
}

bool CQueueList::Rename(CQueueDocument* queue, const wxString& name, bool* oldFileRemoved) {
  if (!Contains(queue) || CheckName(name) != NameCheck::Ok) return false;
  const wxString oldPath = queue->GetPath();
  const wxString newPath = PathForName(name);
  // The queue is safe in its new file before the old one goes.
  if (!queue->SaveAs(newPath)) return false;
  // A leftover old file does not undo the rename: the result is still true, and only
  // oldFileRemoved tells the caller.
  const bool removed = RemoveQueueFile(oldPath);
  if (oldFileRemoved) *oldFileRemoved = removed;
  // The entry is keyed by path, so it is listed anew under the new one. This moves the queue to
  // the end of the list; the document object stays the same, so m_current remains valid.
  m_documents.DeleteObject(queue);
  m_documents.Append(newPath, queue);
  return true;
}

bool CQueueList::Delete(CQueueDocument* queue) {
  if (!Contains(queue)) return false;
  // A queue whose file stays would come back at the next start.
  if (!RemoveQueueFile(queue->GetPath())) return false;
  m_documents.DeleteObject(queue);
  // Runs after the entry is unlisted, so First cannot return the queue about to be freed; it gives
  // null when none is left.
  if (m_current == queue) m_current = First();
  delete queue;
  return true;
}

wxString CQueueList::CurrentName() const { return m_current ? m_current->GetName() : wxString(); }

void CQueueList::KeepCurrentListed() {
  // An empty list leaves m_current untouched; otherwise a null or unlisted current queue is
  // replaced by the first one.
  if (!m_documents.IsEmpty() && !Contains(m_current)) m_current = First();
}

void CQueueList::Clear() {
  m_current = nullptr;
  for (CQueueDocument* queue : m_documents) delete queue;
  m_documents.Clear();
}
