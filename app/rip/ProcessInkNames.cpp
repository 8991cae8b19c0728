#include "ProcessInkNames.h"

#include <wx/arrstr.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include "PrintSepertation.h"

// Looked up as the queue's new inks are named (CQueueDocument::CreateNewQueue).
const char* const CProcessInkNames::kEnglish[4] = {"Cyan", "Magenta", "Yellow", "Black"};

namespace {

CProcessInkNames ReadShipped() {
  CProcessInkNames names;
  for (const char* english : CProcessInkNames::kEnglish) names.Add(english, english);
  const wxString domain = "VarnixRIP";
  const wxArrayString languages = wxTranslations().GetAvailableTranslations(domain);
  for (const wxString& language : languages) {
    // A translations object of its own for each language, never made the
    // program's current one.
    wxTranslations translations;
    translations.SetLanguage(language);
    if (!translations.AddCatalog(domain)) continue;
    for (const char* english : CProcessInkNames::kEnglish)
      if (const wxString* word = translations.GetTranslatedString(english, domain)) names.Add(english, *word);
  }
  return names;
}

// The process ink of a colour given in percent of C, M, Y and K.
const char* ProcessInkOfColour(const CPrintSepertation& ink) {
  const float colour[4] = {ink.m_cyan, ink.m_magenta, ink.m_yellow, ink.m_black};
  const char* found = nullptr;
  for (int i = 0; i < 4; ++i) {
    if (colour[i] == 100 && !found)
      found = CProcessInkNames::kEnglish[i];
    else if (colour[i] != 0)
      return nullptr;
  }
  return found;
}

}  // namespace

const CProcessInkNames& CProcessInkNames::Shipped() {
  static const CProcessInkNames names = ReadShipped();
  return names;
}

void CProcessInkNames::Add(const char* english, const wxString& word) {
  if (!word.empty()) m_words.emplace_back(word, english);
}

std::string CProcessInkNames::Find(const CPrintSepertation& ink) const {
  for (const auto& [word, english] : m_words)
    if (ink.m_name == word) return english;
  for (const char* english : kEnglish)
    if (ink.m_name == wxGetTranslation(english)) return english;
  if (ink.m_kind == kSepKindProcess)
    if (const char* english = ProcessInkOfColour(ink)) return english;
  return std::string();
}
