#include "JobNames.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "utf8.h"

namespace {

size_t Utf8Bytes(const wxString& text) { return text.utf8_str().length(); }

// The longest start of text that takes at most budget bytes in UTF-8,
// ending at a character boundary.
wxString CutToBytes(const wxString& text, size_t budget) {
  return wxString::FromUTF8(varnix::CutUtf8(text.utf8_string(), budget));
}

// The text with each control character (a line end, an escape) as "_":
// a folder name that holds one breaks every list and log line it is in.
wxString WithoutControls(const wxString& text) {
  wxString clean(text);
  for (wxString::iterator c = clean.begin(); c != clean.end(); ++c) {
    if (varnix_utf8_is_control((*c).GetValue())) *c = '_';
  }
  return clean;
}

}  // namespace

wxString twJobFolderName(const wxString& givenFileName, const wxString& givenQueueName, int attempt) {
  const wxString fileName = WithoutControls(givenFileName);
  const wxString queueName = WithoutControls(givenQueueName);
  // Stem and extension part at the last dot, unless that dot begins the
  // name; a name ending in a dot has an empty extension.
  const size_t dot = fileName.rfind('.');
  const bool hasExtension = dot != wxString::npos && dot > 0 && dot + 1 < fileName.length();
  wxString stem = hasExtension ? fileName.substr(0, dot) : fileName;
  wxString extension = hasExtension ? fileName.substr(dot) : wxString();
  const wxString number = attempt > 0 ? wxString::Format("-%d", attempt) : wxString();
  const wxString queuePart = "[" + queueName + "]";

  const size_t fixed = Utf8Bytes(number) + Utf8Bytes(queuePart);
  if (fixed >= kMaxFolderNameBytes) return wxString();
  const size_t budget = kMaxFolderNameBytes - fixed;
  if (Utf8Bytes(stem) + Utf8Bytes(extension) > budget) {
    const size_t extensionBytes = Utf8Bytes(extension);
    wxString cut = extensionBytes < budget ? CutToBytes(stem, budget - extensionBytes) : wxString();
    if (cut.empty()) {
      cut = CutToBytes(fileName, budget);
      extension.clear();
    }
    if (cut.empty()) return wxString();
    stem = cut;
  }
  return stem + number + extension + queuePart;
}

wxString twMakeJobFolder(const wxString& jobsFolder, const wxString& fileName,
                         const wxString& queueName, wxString* tried, wxString* why) {
  wxString base = jobsFolder;
  if (!base.empty() && !wxFileName::IsPathSeparator(base.Last())) base += '/';
  if (!wxFileName::DirExists(base)) {
    wxLogNull quiet;  // the caller reports the folder it could not make
    wxFileName::Mkdir(base, 0777, wxPATH_MKDIR_FULL);
  }
  for (int attempt = 0;; ++attempt) {
    const wxString name = twJobFolderName(fileName, queueName, attempt);
    if (name.empty()) {
      if (tried) *tried = base;
      if (why)
        *why = wxString::Format(
            _("the queue name <%s> leaves no room for the file name in a folder name of at most %d bytes"),
            queueName, int(kMaxFolderNameBytes));
      return wxString();
    }
    const wxString folder = base + name;
    if (tried) *tried = folder;
    // Creating the folder is the test for a free name: nothing can take the
    // name between a look and the creation.
    const int error = ::mkdir(folder.fn_str(), 0777) == 0 ? 0 : errno;
    if (error == 0) return folder;
    if (error != EEXIST) {
      if (why) *why = wxString(std::strerror(error));
      return wxString();
    }
  }
}

wxString twChoosePrintFileName(const wxString& pageFile) {
  wxFileName name(pageFile);
  const wxString stem = name.GetName();
  name.SetExt("prt");
  for (int attempt = 1; wxFileName::Exists(name.GetFullPath(), wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW);
       ++attempt)
    name.SetName(wxString::Format("%s_%d", stem, attempt));
  return name.GetFullPath();
}
