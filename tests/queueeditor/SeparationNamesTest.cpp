// The names a queue's separations may take, without a window.
#include <gtest/gtest.h>

#include "PrintSepertation.h"
#include "SeparationNames.h"

namespace {

// A list of separations with the given names, freed with the list.
class Separations {
 public:
  // The separations differ in nothing but their names, so the outcome of a check in these tests
  // can only come from the names.
  Separations(std::initializer_list<const char*> names) {
    // Makes the list own what is appended below: a wxWidgets list otherwise frees its nodes but
    // not the objects they point to.
    m_list.DeleteContents(true);
    for (const char* name : names)
      m_list.Append(new CPrintSepertation(wxString::FromUTF8(name), 45, kSepPrintYes, kSepKindUser, 0, 0, 0,
                                          0, 0, 0, wxString()));
  }
  const CPrintSepertationList& List() const { return m_list; }
  // The index must be below the number of names given, since the node is used without a test. The
  // pointer stays valid as long as this object lives.
  const CPrintSepertation* At(size_t i) const { return m_list.Item(i)->GetData(); }

 private:
  CPrintSepertationList m_list;
};

TEST(SeparationName, ABlankNameOrAnotherSeparationsNameIsRefused) {
  // The order matters: index 3, "PANTONE", is the separation being renamed below. Its name also
  // begins "PANTONE 185 C", so a check that compared only beginnings would be noticed.
  const Separations separations({"Cyan", "Magenta", "PANTONE 185 C", "PANTONE"});
  const struct {
    const char* name;
    const char* refusal;
  } cases[] = {
      {"", "An ink name may not be empty."},
      {"   ", "An ink name may not be empty."},
      {"Cyan", "Ink name <Cyan> is used by another separation."},
      {"PANTONE 185 C", "Ink name <PANTONE 185 C> is used by another separation."},
      // Blanks around a name are not kept: the same name.
      {" Cyan ", "Ink name <Cyan> is used by another separation."},
      {"Cyan\t", "Ink name <Cyan> is used by another separation."},
      // The rasteriser tells inks apart by their exact names.
      {"cyan", ""},
      {"Cyan 2", ""},
      {"Pantone 185 C", ""},
      {"PANTONE", ""},  // the renamed separation's own name
      {"Varnish", ""},
  };
  // An empty refusal means the name may be taken. The renamed separation is passed along with the
  // list so that its own present name does not count as a clash.
  for (const auto& c : cases)
    EXPECT_EQ(wxString::FromUTF8(c.refusal), CheckSeparationName(separations.List(), separations.At(3),
                                                                  wxString::FromUTF8(c.name)))
        << "<" << c.name << ">";
}

TEST(SeparationName, ANameIsStoredWithoutTheBlanksAroundIt) {
  // Only the first row spells out std::pair, as the element type is deduced from it. Text of
  // nothing but blanks becomes the empty name, which the checks refuse.
  for (const auto& [typed, stored] : {std::pair{" Cyan ", "Cyan"}, {"\tPANTONE 185 C  ", "PANTONE 185 C"},
                                      {"Spot", "Spot"}, {"   ", ""}})
    EXPECT_EQ(stored, InkNameAsStored(typed)) << "<" << typed << ">";
}

// Messages follow the first place each problem occurs: in "Spot", "", "Spot" the shared name is
// told before the blank one. Three times "Cyan" still gives one message.
TEST(SeparationNames, BeforeStoringEachBlankOrSharedNameIsToldOnce) {
  const struct {
    std::initializer_list<const char*> names;
    const char* message;
  } cases[] = {
      {{"Cyan", "Magenta", "<Other colors in job>", "PANTONE"}, ""},
      {{"Cyan", "cyan"}, ""},
      {{}, ""},
      {{"Cyan", "PANTONE", "Cyan", "PANTONE", "Cyan"},
       "Ink name <Cyan> is used by another separation.\n\n"
       "Ink name <PANTONE> is used by another separation.\n\n"},
      {{"", "Black", " "}, "An ink name may not be empty.\n\n"},
      {{"Spot", "", "Spot"}, "Ink name <Spot> is used by another separation.\n\nAn ink name may not be empty.\n\n"},
      {{"Cyan", " Cyan "}, "Ink name <Cyan> is used by another separation.\n\n"},
  };
  for (const auto& c : cases) {
    const Separations separations(c.names);
    EXPECT_EQ(wxString::FromUTF8(c.message), CheckSeparationNames(separations.List())) << c.names.size();
  }
}

}  // namespace
