// The four process inks by every name a queue file may give them.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

class CPrintSepertation;

// A new queue stores its process inks under the words of the language the
// program ran in when it was made ("Schwarz" in German). So that a queue
// rasterises the same in every language, a process ink is known by its
// English name and by its name in every catalogue the program ships, not
// only in the language it runs in now.
class CProcessInkNames {
public:
  // English and the words of every "VarnixRIP" catalogue on the
  // translation lookup path, read once per process.
  static const CProcessInkNames& Shipped();

  // Knows word as the name of the process ink `english` stands for.
  void Add(const char* english, const wxString& word);

  // The English name of the process ink the queue ink stands for: by its
  // name in a known language (the current one included), else, for an ink
  // the file marks as a process ink, by its colour (100 % of one process
  // colour and none of the others). Empty for any other ink.
  std::string Find(const CPrintSepertation& ink) const;

  static const char* const kEnglish[4];  // Cyan, Magenta, Yellow, Black

private:
  std::vector<std::pair<wxString, const char*>> m_words;
};
