/*
 * Links image names with art ids by searching two constant tables from the top, one for the
 * program's own pictures and one for the file-browser icons. A picture request passes through here
 * twice: twBitmapForImageName turns the name into an art id and asks wxArtProvider, and the theme
 * provider then calls twImageNameForArtId to turn the id back into the name to open in the
 * archive. The art client decides which table that second step searches. Nothing here changes at
 * run time, so the calls need no order.
 */
#include "ImageNames.h"

#include <wx/artprov.h>

// This is the text of the toolkit's own wxART_OTHER client. twBitmapForImageName sends it and
// twImageNameForArtId compares against it, so both directions must keep using this one constant.
const char* const twArtClientOther = "wxART_OTHER_C";
// The text of the toolkit's wxART_CMN_DIALOG client; it selects kBrowserImages.
const char* const twArtClientDialog = "wxART_CMN_DIALOG_C";

namespace {

// Both members point at string literals, so the tables are constant data and can be searched even
// while other static objects are still being constructed.
struct ImageRow {
  // The path inside the archive, spelled exactly as it is stored there, because comparison is
  // case-sensitive.
  const char* imageName;
  // Not derivable from the file name: "printermanager16.png" goes with "ART_MAIN_PMANAGER16" and
  // "refresh32.png" with "ART_MAIN_REFRESH", so ids have to be looked up.
  const char* artId;
};

// One table serves both directions, so image name -> art id and
// art id -> image name are exact inverses by construction. Rows stand in
// the order in which names are compared.
const ImageRow kOwnImages[] = {
    {"Images/Main/_print16.png", "ART_MAIN__PRINT16"},
    {"Images/Main/_print32.png", "ART_MAIN__PRINT32"},
    {"Images/Main/_print48.png", "ART_MAIN__PRINT48"},
    {"Images/Main/_print64.png", "ART_MAIN__PRINT64"},
    {"Images/Main/edit16.png", "ART_MAIN_EDIT16"},
    {"Images/Main/exit16.png", "ART_MAIN_EXIT16"},
    {"Images/Main/exit32.png", "ART_MAIN_EXIT32"},
    {"Images/Main/folder_close16.png", "ART_MAIN_FOLDER_CLOSE16"},
    {"Images/Main/folder_open16.png", "ART_MAIN_FOLDER_OPEN16"},
    {"Images/Main/hold16.png", "ART_MAIN_HOLD16"},
    {"Images/Main/hold24.png", "ART_MAIN_HOLD24"},
    {"Images/Main/hold32.png", "ART_MAIN_HOLD32"},
    {"Images/Main/logo16.png", "ART_MAIN_LOGO16"},
    {"Images/Main/open16.png", "ART_MAIN_OPEN16"},
    {"Images/Main/open32.png", "ART_MAIN_OPEN32"},
    {"Images/Main/print_pover32.png", "ART_MAIN_PRINT_POVER32"},
    {"Images/Main/print16.png", "ART_MAIN_PRINT16"},
    {"Images/Main/printermanager16.png", "ART_MAIN_PMANAGER16"},
    {"Images/Main/print32.png", "ART_MAIN_PRINT32"},
    {"Images/Main/print48.png", "ART_MAIN_PRINT48"},
    {"Images/Main/remove16.png", "ART_MAIN_REMOVE16"},
    {"Images/Main/remove24.png", "ART_MAIN_REMOVE24"},
    {"Images/Main/remove32.png", "ART_MAIN_REMOVE32"},
    {"Images/Main/roam16.png", "ART_MAIN_ROAM16"},
    {"Images/Main/roam24.png", "ART_MAIN_ROAM24"},
    {"Images/Main/roam32.png", "ART_MAIN_ROAM32"},
    {"Images/Main/run16.png", "ART_MAIN_RUN16"},
    {"Images/Main/run24.png", "ART_MAIN_RUN24"},
    {"Images/Main/run32.png", "ART_MAIN_RUN32"},
    {"Images/Main/settings16.png", "ART_MAIN_SETTINGS16"},
    {"Images/Main/settings32.png", "ART_MAIN_SETTINGS32"},
    {"Images/Main/stop16.png", "ART_MAIN_STOP16"},
    {"Images/Main/stop24.png", "ART_MAIN_STOP24"},
    {"Images/Main/stop32.png", "ART_MAIN_STOP32"},
    {"Images/Main/tools16.png", "ART_MAIN_TOOLS16"},
    {"Images/Main/tools32.png", "ART_MAIN_TOOLS32"},
    {"Images/Main/about.png", "ART_MAIN_ABOUT"},
    {"Images/Main/refresh32.png", "ART_MAIN_REFRESH"},
    {"Images/Main/tasksprint16.png", "ART_MAIN_TASK_P"},
    {"Images/Main/tasksrip16.png", "ART_MAIN_TASK_R"},
    {"Images/Misc/default_rotation.png", "ART_MISC_DEFAULT_ROTATION"},
    {"Images/Misc/negate_180.png", "ART_MISC_NEGATE_180"},
    {"Images/Misc/negate_270.png", "ART_MISC_NEGATE_270"},
    {"Images/Misc/negate_90.png", "ART_MISC_NEGATE_90"},
    {"Images/Misc/negate_auto.png", "ART_MISC_NEGATE_AUTO"},
    {"Images/Misc/negate_mirror_180.png", "ART_MISC_NEGATE_MIRROR_180"},
    {"Images/Misc/negate_mirror_270.png", "ART_MISC_NEGATE_MIRROR_270"},
    {"Images/Misc/negate_mirror_90.png", "ART_MISC_NEGATE_MIRROR_90"},
    {"Images/Misc/negate_mirror_auto.png", "ART_MISC_NEGATE_MIRROR_AUTO"},
    {"Images/Misc/positive_180.png", "ART_MISC_POSITIVE_180"},
    {"Images/Misc/positive_270.png", "ART_MISC_POSITIVE_270"},
    {"Images/Misc/positive_90.png", "ART_MISC_POSITIVE_90"},
    {"Images/Misc/positive_auto.png", "ART_MISC_POSITIVE_AUTO"},
    {"Images/Misc/positive_mirror_180.png", "ART_MISC_POSITIVE_MIRROR_180"},
    {"Images/Misc/positive_mirror_270.png", "ART_MISC_POSITIVE_MIRROR_270"},
    {"Images/Misc/positive_mirror_90.png", "ART_MISC_POSITIVE_MIRROR_90"},
    {"Images/Misc/positive_mirror_auto.png", "ART_MISC_POSITIVE_MIRROR_AUTO"},
    {"Images/Centering/center.png", "ART_CENTER_CENTER"},
    {"Images/Centering/center_d.png", "ART_CENTER_CENTER_D"},
    {"Images/Centering/center_s.png", "ART_CENTER_CENTER_S"},
    {"Images/Centering/centerH.png", "ART_CENTER_CENTERH"},
    {"Images/Centering/centerH_d.png", "ART_CENTER_CENTERH_D"},
    {"Images/Centering/centerH_s.png", "ART_CENTER_CENTERH_S"},
    {"Images/Centering/centerW.png", "ART_CENTER_CENTERW"},
    {"Images/Centering/centerW_d.png", "ART_CENTER_CENTERW_D"},
    {"Images/Centering/centerW_s.png", "ART_CENTER_CENTERW_S"},
    {"Images/Centering/centerN.png", "ART_CENTER_CENTERN"},
    {"Images/Centering/centerN_d.png", "ART_CENTER_CENTERN_D"},
    {"Images/Centering/centerN_s.png", "ART_CENTER_CENTERN_S"},
    {"Images/Controller/folder16.png", "ART_CONTROLLER_FOLDER16"},
    {"Images/Controller/page16.png", "ART_CONTROLLER_PAGE16"},
    {"Images/Controller/separation16.png", "ART_CONTROLLER_SEPARATION16"},
    {"Images/Layout/layout.png", "ART_LAYOUT_LAYOUT"},
    {"Images/Layout/layout_blank.png", "ART_LAYOUT_LAYOUT_BLANK"},
};

// The standard ids that the toolkit's file-icon table asks for.
const ImageRow kBrowserImages[] = {
    {"Images/Browser/folder_close16.png", "wxART_FOLDER"},
    {"Images/Browser/folder_open16.png", "wxART_FOLDER_OPEN"},
    {"Images/Browser/drive_hard16.png", "wxART_HARDDISK"},
    {"Images/Browser/drive_cdrom16.png", "wxART_CDROM"},
    {"Images/Browser/drive_floppy16.png", "wxART_FLOPPY"},
    {"Images/Browser/drive_removable16.png", "wxART_REMOVABLE"},
    {"Images/Browser/normal_file16.png", "wxART_NORMAL_FILE"},
    {"Images/Browser/exec_file16.png", "wxART_EXECUTABLE_FILE"},
};

// N is deduced from the array passed in, so one function serves both tables and a new row needs no
// change here. The first matching row wins.
template <size_t N>
wxString ImageForId(const ImageRow (&rows)[N], const wxString& artId) {
  for (const ImageRow& row : rows)
    if (artId == row.artId) return row.imageName;
  // Empty means that the table has no such id; the theme provider answers that with a null bitmap.
  return wxString();
}

}  // namespace

// Searches the program's own pictures and not the browser icons: "Images/Main/tasksrip16.png"
// gives "ART_MAIN_TASK_R", while "Images/Browser/folder_open16.png" gives an empty text.
wxString twArtIdForImageName(const wxString& imageName) {
  for (const ImageRow& row : kOwnImages)
    if (imageName == row.imageName) return row.artId;
  return wxString();
}

// The client is part of the key: "wxART_FOLDER" gives "Images/Browser/folder_close16.png" under
// the dialog client but an empty text under the other one.
wxString twImageNameForArtId(const wxString& artId, const wxString& client) {
  if (client == twArtClientDialog) return ImageForId(kBrowserImages, artId);
  if (client == twArtClientOther) return ImageForId(kOwnImages, artId);
  // Requests under further clients, such as the toolkit's menu or toolbar client, are not served
  // from these tables.
  return wxString();
}

// Computed from the array at compile time, so it follows the table when rows are added or removed.
size_t twImageNameCount() { return WXSIZEOF(kOwnImages); }
// The index is used as it comes, so the caller keeps i below twImageNameCount().
wxString twImageNameAt(size_t i) { return kOwnImages[i].imageName; }
size_t twBrowserImageCount() { return WXSIZEOF(kBrowserImages); }
// The caller keeps i below twBrowserImageCount(), which is a different limit from that of
// twImageNameAt.
wxString twBrowserImageNameAt(size_t i) { return kBrowserImages[i].imageName; }

wxBitmap twBitmapForImageName(const wxString& imageName) {
  const wxString artId = twArtIdForImageName(imageName);
  // An unknown name ends here, before any provider is asked for an empty id.
  if (artId.empty()) return wxNullBitmap;
  return wxArtProvider::GetBitmap(artId, twArtClientOther);
}
