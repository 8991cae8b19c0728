#include "MessageText.h"

#include <wx/arrstr.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {

// How wide a line of a message runs when no word needs more, in widths of
// an "x": a line the eye follows back to the start of the next.
constexpr int kReadableWidthInXs = 70;

// What the window manager's frame (title bar, borders) may take around the
// box, which is not known before the box is shown.
const wxSize kFrame(16, 64);

// Wider than any screen: the text at this width shows what the box needs
// besides it.
constexpr int kHuge = 100000;

}  // namespace

CMessageText::CMessageText(wxWindow* box, wxWindowID id, const wxString& text)
    : wxTextCtrl(box, id, text, wxDefaultPosition, wxDefaultSize,
                 wxTE_MULTILINE | wxTE_READONLY | wxTE_BESTWRAP | wxBORDER_NONE, wxDefaultValidator,
                 "messageText") {
  SetBackgroundColour(box->GetBackgroundColour());
}

void CMessageText::FitBox() {
  wxWindow* box = wxGetTopLevelParent(this);
  const wxRect screen = wxDisplay(box->GetParent() ? box->GetParent() : box).GetClientArea();
  const wxSize frame = box->FromDIP(kFrame);
  const wxSize besides = BoxBesidesText();
  SetMinSize(SizeWithin(wxSize(screen.width - frame.x - besides.x, screen.height - frame.y - besides.y)));
  box->GetSizer()->SetSizeHints(box);
  wxSize size = box->GetSize();
  if (size.x < 3 * size.y / 2) {
    size.x = std::min(3 * size.y / 2, screen.width - frame.x);
    box->SetSize(size);
  }
  // Centring keeps a window within its screen.
  box->Centre(wxBOTH);
}

wxSize CMessageText::BoxBesidesText() {
  wxSizer* sizer = wxGetTopLevelParent(this)->GetSizer();
  SetMinSize(wxSize(kHuge, 1));
  const int across = sizer->CalcMin().x - kHuge;
  SetMinSize(wxSize(1, kHuge));
  const int down = sizer->CalcMin().y - kHuge;
  return wxSize(across, down);
}

wxSize CMessageText::SizeWithin(const wxSize& room) const {
  // Spare room at the end of each line and below the last: the toolkit
  // draws the text with margins of its own.
  const wxSize spare(TextWidth("xx"), GetCharHeight() / 2);
  const int lineHeight = GetTextExtent("Ag").y;
  int natural = 1, widestWord = 1;
  for (const wxString& line : wxSplit(GetValue(), '\n', '\0')) {
    natural = std::max(natural, TextWidth(line));
    for (const wxString& word : wxSplit(line, ' ', '\0')) widestWord = std::max(widestWord, TextWidth(word));
  }
  const int readable = kReadableWidthInXs * TextWidth("x");
  int width = natural > readable ? std::max(readable, widestWord) : natural;
  width = std::max(1, std::min(width, room.x - spare.x));
  // A text still too long for the screen scrolls.
  const int height = std::min(LinesAt(width) * lineHeight + spare.y, std::max(room.y, lineHeight));
  return wxSize(width + spare.x, height);
}

int CMessageText::TextWidth(const wxString& text) const { return GetTextExtent(text).x; }

int CMessageText::LinesAt(int width) const {
  int lines = 0;
  for (const wxString& paragraph : wxSplit(GetValue(), '\n', '\0')) lines += LinesOfParagraph(paragraph, width);
  return std::max(lines, 1);
}

int CMessageText::LinesOfParagraph(const wxString& paragraph, int width) const {
  int lines = 1;
  bool started = false;  // the current line holds a word
  wxString line;
  for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
    const wxString longer = started ? line + ' ' + word : word;
    if (TextWidth(longer) <= width) {
      line = longer;
      started = true;
      continue;
    }
    if (started) ++lines;
    line = word;
    started = true;
    if (TextWidth(word) > width) lines += LinesOfLongWord(word, width, &line) - 1;
  }
  return lines;
}

int CMessageText::LinesOfLongWord(const wxString& word, int width, wxString* rest) const {
  int lines = 0;
  for (size_t start = 0; start < word.length();) {
    // The most characters from start that fit, at least one.
    size_t fits = 1, tooMany = word.length() - start + 1;
    while (tooMany - fits > 1) {
      const size_t middle = (fits + tooMany) / 2;
      if (TextWidth(word.Mid(start, middle)) <= width)
        fits = middle;
      else
        tooMany = middle;
    }
    *rest = word.Mid(start, fits);
    start += fits;
    ++lines;
  }
  return lines;
}
