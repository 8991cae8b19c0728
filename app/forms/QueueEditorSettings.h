// What the queue editor keeps in the settings file: its window's position
// and size and the splitter's sash ("/EditQueue"), and the widths of the
// separation grid's columns ("/SeparationsGrid"). Every read and write goes
// through the one opener the object is made with and holds the file open
// only for that call, so a value written is in the file when the call
// returns and a value read is the file's as it stands.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include <wx/confbase.h>
#include <wx/gdicmn.h>

class CQueueEditorSettings {
 public:
  using Opener = std::function<std::unique_ptr<wxConfigBase>()>;
  // The separation grid's columns whose widths are kept.
  static constexpr int kColumns = 3;

  // An empty opener opens the program's settings file.
  explicit CQueueEditorSettings(Opener open = Opener());

  // The stored position and size; 0, 40 and 777 by 550 where none is stored.
  wxRect Geometry() const;
  void StoreGeometry(const wxRect& geometry);

  // The stored sash position; 150 where none is stored.
  int Sash() const;
  void StoreSash(int position);

  // The stored width of each column, or the default given for it.
  std::vector<int> ColumnWidths(const std::vector<int>& defaults) const;
  // Stores the widths of the first columns, at most kColumns of them.
  void StoreColumnWidths(const std::vector<int>& widths);

 private:
  std::unique_ptr<wxConfigBase> Open() const;

  Opener m_open;
};
