// The one escaping of text from outside before a log, a terminal or a
// window shows it: the application's log, the removal programs' lines and
// the tools all go through it.
#include <gtest/gtest.h>

#include <string>

#include "utf8.h"

namespace {

using namespace std::string_literals;

struct EscapeCase {
  std::string text;
  std::string shown;
};

const EscapeCase kCases[] = {
    {"plain name.ps", "plain name.ps"},
    {"Bestellung \xc3\xa4\xe6\x97\xa5.ps", "Bestellung \xc3\xa4\xe6\x97\xa5.ps"},
    {"a\nb\rc\td", "a\\nb\\rc\\td"},
    {"esc\x1b[2Jcleared", "esc\\x1b[2Jcleared"},
    {"nul\0x"s, "nul\\x00x"},
    {"bell\a del\x7f", "bell\\x07 del\\x7f"},
    // C1 control characters are named by their code, not their two bytes.
    {"c1\xc2\x85\xc2\x9b", "c1\\x85\\x9b"},
    // A backslash is doubled, so that a name that spells out an escape
    // reads otherwise than one whose control character was escaped.
    {"back\\slash", "back\\\\slash"},
    {"spelt\\nout", "spelt\\\\nout"},
    {"forged\\x1b", "forged\\\\x1b"},
    // Bytes of no valid character: each by its value.
    {"latin1 \xe9t\xe9", "latin1 \\xe9t\\xe9"},
    {"cut \xe6\x97", "cut \\xe6\\x97"},
    {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
    {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
    {"", ""},
};

TEST(EscapeText, ControlCharactersBackslashesAndStrayBytesBecomeVisibleEscapes) {
  for (const EscapeCase& c : kCases) {
    EXPECT_EQ(c.shown, varnix::EscapeText(c.text)) << c.shown;
    // What is shown has no control character left, and never a stray byte.
    for (const char byte : varnix::EscapeText(c.text))
      EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f) << c.shown;
  }
}

// A name made of an escape's characters and the name whose control
// character made that escape are told apart.
TEST(EscapeText, AnEscapedNameAndALiteralOneDiffer) {
  EXPECT_NE(varnix::EscapeText("a\nb"), varnix::EscapeText("a\\nb"));
  EXPECT_NE(varnix::EscapeText("a\x1b"), varnix::EscapeText("a\\x1b"));
}

// The C form writes what fits, never part of an escape or of a character,
// and always tells the whole length, as snprintf does.
TEST(EscapeText, ASmallBufferTakesWholePiecesOnly) {
  const std::string text = "a\n\xc3\xa4z";  // shown as a\n, then the two bytes of a-umlaut, then z
  const struct {
    size_t size;
    std::string written;
  } cases[] = {{1, ""}, {2, "a"}, {3, "a"}, {4, "a\\n"}, {5, "a\\n"}, {6, "a\\n\xc3\xa4"}, {7, "a\\n\xc3\xa4z"}};
  for (const auto& c : cases) {
    char out[16];
    std::fill(std::begin(out), std::end(out), '#');
    EXPECT_EQ(6u, varnix_escape_text(text.data(), text.size(), out, c.size)) << c.size;
    EXPECT_EQ(c.written, std::string(out)) << c.size;
  }
  EXPECT_EQ(6u, varnix_escape_text(text.data(), text.size(), nullptr, 0));
}

}  // namespace
