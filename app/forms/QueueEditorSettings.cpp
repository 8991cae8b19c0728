/*
 * Keeps the editor's window geometry, sash position and grid column widths as whole numbers in a
 * wxConfigBase. Each read or write gets its own config object from Open and destroys it before
 * returning. Defaults apply entry by entry, so a file that holds only some of the keys gives a
 * mixture of stored and default values.
 */
#include "QueueEditorSettings.h"

#include <algorithm>

#include "AppSettings.h"

namespace {

const char* const kPositionX = "/EditQueue/PositionX";
const char* const kPositionY = "/EditQueue/PositionY";
const char* const kWidth = "/EditQueue/Width";
const char* const kHeight = "/EditQueue/Height";
const char* const kSash = "/EditQueue/Sash";
// The keys count from 1, the column index from 0: column 0 is stored under Col_Size_1.
const char* const kColumnWidthKeys[CQueueEditorSettings::kColumns] = {
    "/SeparationsGrid/Col_Size_1", "/SeparationsGrid/Col_Size_2", "/SeparationsGrid/Col_Size_3"};

}  // namespace

CQueueEditorSettings::CQueueEditorSettings(Opener open) : m_open(std::move(open)) {}

std::unique_ptr<wxConfigBase> CQueueEditorSettings::Open() const {
  if (m_open) return m_open();
  return OpenSettingsFile();
}

wxRect CQueueEditorSettings::Geometry() const {
  std::unique_ptr<wxConfigBase> config = Open();
  return wxRect(int(config->ReadLong(kPositionX, 0)), int(config->ReadLong(kPositionY, 40)),
                int(config->ReadLong(kWidth, 777)), int(config->ReadLong(kHeight, 550)));
}

void CQueueEditorSettings::StoreGeometry(const wxRect& geometry) {
  std::unique_ptr<wxConfigBase> config = Open();
  config->Write(kPositionX, long(geometry.x));
  config->Write(kPositionY, long(geometry.y));
  config->Write(kWidth, long(geometry.width));
  config->Write(kHeight, long(geometry.height));
}

int CQueueEditorSettings::Sash() const { return int(Open()->ReadLong(kSash, 150)); }

// The config is a temporary that is destroyed at the end of the statement, after the write.
void CQueueEditorSettings::StoreSash(int position) { Open()->Write(kSash, long(position)); }

// The result is as long as defaults. With five defaults, columns 0 to 2 are looked up in the file
// and columns 3 and 4 get their defaults unread.
std::vector<int> CQueueEditorSettings::ColumnWidths(const std::vector<int>& defaults) const {
  std::unique_ptr<wxConfigBase> config = Open();
  std::vector<int> widths;
  for (size_t col = 0; col < defaults.size(); ++col)
    widths.push_back(col < size_t(kColumns)
                         ? int(config->ReadLong(kColumnWidthKeys[col], defaults[col]))
                         : defaults[col]);
  return widths;
}

void CQueueEditorSettings::StoreColumnWidths(const std::vector<int>& widths) {
  std::unique_ptr<wxConfigBase> config = Open();
  for (size_t col = 0; col < widths.size() && col < size_t(kColumns); ++col)
    config->Write(kColumnWidthKeys[col], long(widths[col]));
}
