/*
 * Answers an art request by turning id and client into an image name and decoding that entry of
 * the theme archive into a bitmap.
 */
#include "TarnArt.h"

#include <memory>

#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "ImageNames.h"

CTarnArt::CTarnArt(const wxString& themePath)
    : m_basePath(themePath + "#zip:") {
  // The true marks the path as a folder, so later names resolve inside the archive.
  m_fileSystem.ChangePathTo(m_basePath, true);
}

CTarnArt::~CTarnArt() = default;

wxBitmap CTarnArt::CreateBitmap(const wxArtID& id, const wxArtClient& client,
                                const wxSize& /*size*/) {
  const wxString imageName = twImageNameForArtId(id, client);
  // A null bitmap lets the toolkit ask its next provider, so no error is logged here.
  if (imageName.empty()) return wxNullBitmap;

  std::unique_ptr<wxFSFile> file(m_fileSystem.OpenFile(imageName, wxFS_READ));
  if (!file || !file->GetStream()) {
    wxLogError(_("PNG resource: Cannot open bitmap file '%s'."), imageName);
    return wxNullBitmap;
  }
  // Archive entries are not seekable; the format is detected from a copy.
  wxMemoryOutputStream data;
  data.Write(*file->GetStream());
  // The copy is complete, so the archive entry can be closed before decoding.
  file.reset();
  wxMemoryInputStream copy(data);
  wxImage image(copy, wxBITMAP_TYPE_ANY);
  if (!image.IsOk()) {
    wxLogError(_("PNG resource: Cannot create bitmap from '%s'."), imageName);
    return wxNullBitmap;
  }
  return wxBitmap(image);
}
