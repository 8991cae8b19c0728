// The theme art provider: serves the pictures of the user interface from
// the theme archive, a zip file of PNG images ("Images/Main/run16.png").
#pragma once
#include <wx/artprov.h>
#include <wx/filesys.h>

class CTarnArt : public wxArtProvider {
 public:
  // themePath: the theme archive (the application's current theme). It is
  // read once, here; a changed theme takes effect at the next start.
  explicit CTarnArt(const wxString& themePath);
  ~CTarnArt() override;

 protected:
  wxBitmap CreateBitmap(const wxArtID& id, const wxArtClient& client,
                        const wxSize& size) override;

 private:
  wxString m_basePath;  // theme path + "#zip:"
  wxFileSystem m_fileSystem;
};
