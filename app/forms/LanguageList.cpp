#include "LanguageList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <wx/filename.h>
#include <wx/intl.h>

#include "folderlisting.h"

namespace {

// The languages whose names the program's catalogues translate.
const char* const kTranslatedNames[] = {wxTRANSLATE("Japanese"),
                                        wxTRANSLATE("English (United States)"),
                                        wxTRANSLATE("German"), wxTRANSLATE("French")};

wxString ShownName(const wxString& description) {
  for (const char* name : kTranslatedNames)
    if (description == name) return wxGetTranslation(name);
  return description;
}

// "de" for "de_DE"; the name itself when it has no region.
wxString LanguageWithoutRegion(const wxString& canonicalName) {
  return canonicalName.BeforeFirst('_');
}

}  // namespace

CLanguageList::CLanguageList(const wxString& languageFolder) {
  m_items.push_back({wxLocale::GetLanguageName(wxLANGUAGE_ENGLISH_US), wxLANGUAGE_ENGLISH_US});
  if (!wxFileName::DirExists(languageFolder)) return;
  m_folderFound = true;

  const int folder = open(languageFolder.fn_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return;
  wxArrayString names;
  // Folders only (not links to them); hidden ones (a leading ".") are left out.
  for (const std::string& name : varnix::ListFolder(folder).names) {
    struct stat info;
    if (name[0] != '.' && fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
      names.Add(wxString(name.c_str(), *wxConvFileName));
  }
  close(folder);
  names.Sort();
  for (const wxString& folderName : names) {
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(folderName);
    if (!info || info->Description.empty()) continue;
    // Each language once: "en" beside English (United States), or "de" and
    // "German", are the same language to the user.
    if (FindItem(info->Language) != -1) continue;
    m_items.push_back({ShownName(info->Description), info->Language});
  }
}

int CLanguageList::FindItem(int language) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].id == language) return static_cast<int>(i);
  const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
  if (!info) return -1;
  const wxString base = LanguageWithoutRegion(info->CanonicalName);
  for (size_t i = 0; i < m_items.size(); ++i) {
    const wxLanguageInfo* item = wxLocale::GetLanguageInfo(m_items[i].id);
    if (item && LanguageWithoutRegion(item->CanonicalName) == base) return static_cast<int>(i);
  }
  return -1;
}

int CLanguageList::PreselectedItem(int storedLanguage, int systemLanguage) const {
  if (!m_folderFound) return 0;
  if (storedLanguage < 0) return -1;
  return FindItem(storedLanguage == wxLANGUAGE_DEFAULT ? systemLanguage : storedLanguage);
}
