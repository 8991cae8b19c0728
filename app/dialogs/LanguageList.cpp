/*
 * Builds the list of user-interface languages from the subfolders of a language folder and finds
 * the entry for a stored or system language. The constructor fills m_items once, US English first.
 * The lookups answer with positions in that list, or -1 for no match, so a control has to show the
 * items in the same order.
 */
#include "LanguageList.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>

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
  const wxString english = wxLocale::GetLanguageName(wxLANGUAGE_ENGLISH_US);
  m_items.push_back({english, wxLANGUAGE_ENGLISH_US});
  // Leaving before m_folderFound is set makes PreselectedItem answer 0, the English entry.
  if (!wxFileName::DirExists(languageFolder)) return;
  m_folderFound = true;

  wxDir folder(languageFolder);
  if (!folder.IsOpened()) return;
  wxString name;
  // Folders only; hidden ones (a leading ".") are left out.
  for (bool more = folder.GetFirst(&name, wxEmptyString, wxDIR_DIRS); more;
       more = folder.GetNext(&name)) {
    const wxLanguageInfo* info = wxLocale::FindLanguageInfo(name);
    if (!info || info->Description.empty() || info->Description == english) continue;
    m_items.push_back({ShownName(info->Description), info->Language});
  }
}

// An exact id anywhere in the list wins; only then is the region dropped. With a "de" item,
// "de_AT" finds it in the second pass, but a "de_DE" item does not serve "de_AT".
int CLanguageList::FindItem(int language) const {
  for (size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i].id == language) return static_cast<int>(i);
  const wxLanguageInfo* info = wxLocale::GetLanguageInfo(language);
  if (!info) return -1;
  const wxString base = LanguageWithoutRegion(info->CanonicalName);
  for (size_t i = 0; i < m_items.size(); ++i) {
    const wxLanguageInfo* item = wxLocale::GetLanguageInfo(m_items[i].id);
    if (item && item->CanonicalName == base) return static_cast<int>(i);
  }
  return -1;
}

int CLanguageList::PreselectedItem(int storedLanguage, int systemLanguage) const {
  if (!m_folderFound) return 0;
  if (storedLanguage < 0) return -1;
  return FindItem(storedLanguage == wxLANGUAGE_DEFAULT ? systemLanguage : storedLanguage);
}
