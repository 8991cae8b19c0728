// The pictures of the user interface are asked for by image name, a path
// inside the theme archive ("Images/Main/run16.png"). The theme art
// provider serves them under art ids; this table links the two.
#pragma once
#include <wx/bitmap.h>
#include <wx/string.h>

// The art client under which the program's own pictures are served.
extern const char* const twArtClientOther;   // "wxART_OTHER_C"
// The art client of the file-icon table behind the file browser.
extern const char* const twArtClientDialog;  // "wxART_CMN_DIALOG_C"

// The art id of an image name of the program's own table, or an empty
// text when the table does not hold the name (compared exactly).
wxString twArtIdForImageName(const wxString& imageName);

// The image name that the theme archive holds for an art id asked under
// a client; empty when the provider has no picture for that pair.
wxString twImageNameForArtId(const wxString& artId, const wxString& client);

// The number of rows of the program's own image table (names and ids).
size_t twImageNameCount();
// The image name of row i (0 .. twImageNameCount() - 1).
wxString twImageNameAt(size_t i);
// The image names of the file-browser icons (client "wxART_CMN_DIALOG_C").
size_t twBrowserImageCount();
wxString twBrowserImageNameAt(size_t i);

// What the art-provider stack gives for an image name of the table, with
// the client "wxART_OTHER_C" at the default size; the null bitmap for a
// name that the table does not hold.
wxBitmap twBitmapForImageName(const wxString& imageName);
