/*
 * Trims and checks the names of a queue's separations. Both checks compare names in the trimmed
 * form and return the refusal text itself, so an empty string means success. One tests a single
 * typed name against the list, the other tests the whole list against itself.
 */
#include "SeparationNames.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include <wx/intl.h>

namespace {

bool IsBlank(const wxString& name) { return InkNameAsStored(name).empty(); }

wxString EmptyNameRefusal() { return _("An ink name may not be empty."); }

wxString TakenNameRefusal(const wxString& name) {
  return wxString::Format(_("Ink name <%s> is used by another separation."), name);
}

}  // namespace

// Trim changes the string in place, hence the copy. Blanks inside the name stay.
wxString InkNameAsStored(const wxString& typed) { return wxString(typed).Trim(true).Trim(false); }

wxString CheckSeparationName(const CPrintSepertationList& separations,
                             const CPrintSepertation* renamed, const wxString& typed) {
  const wxString name = InkNameAsStored(typed);
  if (name.empty()) return EmptyNameRefusal();
  for (const CPrintSepertation* other : separations)
    if (other != renamed && InkNameAsStored(other->m_name) == name) return TakenNameRefusal(name);
  return wxString();
}

wxString CheckSeparationNames(const CPrintSepertationList& separations) {
  std::vector<wxString> names;
  for (const CPrintSepertation* separation : separations)
    names.push_back(InkNameAsStored(separation->m_name));
  wxString message;
  bool blankTold = false;
  // The names "Cyan", " Cyan", "" and "" give two texts: one for the shared name, one for both
  // blanks.
  for (size_t i = 0; i < names.size(); ++i) {
    if (IsBlank(names[i])) {
      if (!blankTold) message += EmptyNameRefusal() + "\n\n";
      blankTold = true;
      continue;
    }
    // Told once, at the first separation of the name.
    const auto first = std::find(names.begin(), names.end(), names[i]);
    if (first - names.begin() != std::ptrdiff_t(i)) continue;
    if (std::find(first + 1, names.end(), names[i]) != names.end())
      message += TakenNameRefusal(names[i]) + "\n\n";
  }
  return message;
}
