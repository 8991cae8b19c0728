// The languages the user interface can be shown in: English (United
// States), in which the program's texts are written, and one for each
// sub-folder of the support folder's "Language" folder that names a
// language the toolkit knows, each language once (whatever its region). Languages are the toolkit's own identifiers
// (wxLANGUAGE_...); 0 stands for the system's language.
#pragma once
#include <vector>

#include <wx/string.h>

struct TLanguageItem {
  wxString name;  // as the language choice shows it
  int id;         // the toolkit's language identifier
};

class CLanguageList {
 public:
  // Walks the language folder. Without the folder the list holds English
  // (United States) alone.
  explicit CLanguageList(const wxString& languageFolder);

  const std::vector<TLanguageItem>& Items() const { return m_items; }

  // The item shown as chosen for a stored language: without a language
  // folder English (United States); otherwise the item of that language (of
  // the system's language for 0), else the item of the same language
  // without a region ("de" stands for "de_DE"); -1 when none fits.
  int PreselectedItem(int storedLanguage, int systemLanguage) const;

 private:
  int FindItem(int language) const;

  std::vector<TLanguageItem> m_items;
  bool m_folderFound = false;
};
