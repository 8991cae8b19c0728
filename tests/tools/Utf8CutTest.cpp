// The one cut of a name at a UTF-8 character boundary, which every name
// that has to fit a limit goes through: the filter's job files, the spool
// folders' moved files, the atomic save's temporary files, the printer
// list's fields, the job folders and the rasteriser's ink names.
#include <gtest/gtest.h>

#include <string>

#include "utf8.h"

namespace {

const std::string kUmlaut = "\xC3\xA4";             // 2 bytes
const std::string kKanji = "\xE6\x97\xA5";          // 3 bytes
const std::string kPrinter = "\xF0\x9F\x96\xA8";    // 4 bytes

TEST(Utf8Cut, KeepsTheLongestBeginningThatEndsBetweenCharacters) {
  const struct {
    std::string text;
    size_t max;
    std::string kept;
  } cases[] = {
      {"abc", 5, "abc"},
      {"abc", 3, "abc"},
      {"abcdef", 4, "abcd"},
      {"abc", 0, ""},
      {"", 4, ""},
      {"a" + kUmlaut + "b", 2, "a"},
      {"a" + kUmlaut + "b", 3, "a" + kUmlaut},
      {kKanji + kKanji, 4, kKanji},
      {kKanji + kKanji, 5, kKanji},
      {kKanji + kKanji, 6, kKanji + kKanji},
      {kPrinter + "x", 3, ""},
      {kPrinter + "x", 4, kPrinter},
      {"ab" + kUmlaut, 2, "ab"},
      // Bytes that continue no character are no place to cut either.
      {"\x80\x80\x80\x80", 2, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.kept.size(), varnix_utf8_cut(c.text.data(), c.text.size(), c.max)) << c.text << " " << c.max;
    EXPECT_EQ(c.kept, varnix::CutUtf8(c.text, c.max)) << c.text << " " << c.max;
  }
}

// At every limit the cut is whole characters, within the limit, and no
// whole character more would have fitted.
TEST(Utf8Cut, EveryLimitGivesWholeCharactersAndLosesNoRoom) {
  const std::string text = "Plate " + kUmlaut + kKanji + "x" + kPrinter + kUmlaut + kKanji + kPrinter + "end";
  for (size_t max = 0; max <= text.size() + 1; ++max) {
    const std::string kept = varnix::CutUtf8(text, max);
    EXPECT_LE(kept.size(), max);
    EXPECT_EQ(0u, text.rfind(kept, 0)) << max;
    size_t at = 0;
    unsigned long code = 0;
    while (at < kept.size()) {
      const size_t length = varnix_utf8_next(kept.c_str() + at, &code);
      ASSERT_NE(0u, length) << "a character cut in two at " << max;
      at += length;
    }
    if (kept.size() < text.size()) {
      const size_t next = varnix_utf8_next(text.c_str() + kept.size(), &code);
      EXPECT_GT(kept.size() + next, max) << "the next character would have fitted at " << max;
    }
  }
}

}  // namespace
