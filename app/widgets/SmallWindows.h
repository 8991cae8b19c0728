// Small window classes of the main window and the queue editor.
#pragma once
#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/dir.h>
#include <wx/panel.h>
#include <wx/treectrl.h>

// A panel that paints one bitmap and acts as a push button: a left-button
// release posts a menu command with the panel's id to its parent, and so
// do Space and Return while it has the focus (Tab reaches it, and it shows
// the focus).
class CPanelTwoStateButton : public wxPanel {
  wxDECLARE_DYNAMIC_CLASS(CPanelTwoStateButton);
  wxDECLARE_EVENT_TABLE();

 public:
  CPanelTwoStateButton() = default;
  ~CPanelTwoStateButton() override = default;

  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxTAB_TRAVERSAL, const wxValidator& validator = wxDefaultValidator,
              const wxString& name = wxPanelNameStr);

  void OnPaint(wxPaintEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnKeyDown(wxKeyEvent& event);
  void OnFocusChanged(wxFocusEvent& event);

  // A button takes the focus, from the keyboard too, though it has no
  // children (a panel otherwise passes the focus on).
  bool AcceptsFocus() const override { return IsShown() && IsEnabled(); }
  bool AcceptsFocusFromKeyboard() const override { return AcceptsFocus(); }

  // The picture painted; the owner assigns it and refreshes the panel.
  wxBitmap m_bitmap;

 private:
  void Press();
};

// The Controller tree of the main window: the toolkit's own drawn tree.
class CTreeConrtoller : public wxTreeCtrl {
 public:
  CTreeConrtoller() = default;
  ~CTreeConrtoller() override = default;

  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxTR_DEFAULT_STYLE, const wxValidator& validator = wxDefaultValidator,
              const wxString& name = wxTreeCtrlNameStr);
};

// Node types of the Controller tree.
enum TreeNodeType { kNodeJobFolder = 1, kNodePageFolder = 2, kNodeSeparationFile = 3 };

// The data of a Controller tree node: the path on disk and the node type.
class MyTreeItemData : public wxTreeItemData {
 public:
  MyTreeItemData(const wxString& path, int nodeType) : m_path(path), m_nodeType(nodeType) {}
  ~MyTreeItemData() override = default;

  wxString m_path;
  int m_nodeType;
};

// Collects the paths of every file and folder below a folder, so the
// folder can be deleted from the inside out. The arrays stay the caller's.
class twDirTraverser : public wxDirTraverser {
 public:
  twDirTraverser(wxArrayString& files, wxArrayString& folders)
      : m_files(files), m_folders(folders) {}
  ~twDirTraverser() override = default;

  wxDirTraverseResult OnFile(const wxString& filename) override;
  wxDirTraverseResult OnDir(const wxString& dirname) override;

 private:
  wxArrayString& m_files;
  wxArrayString& m_folders;
};

// Asks the toolkit for scroll bars that always take their room and show,
// instead of overlay bars that appear only while the pointer moves over a
// window: without them nothing tells the user that a page goes on beyond
// its edge. Call before the toolkit starts; a user's own
// GTK_OVERLAY_SCROLLING setting is kept.
void twShowScrollBarsAlways();
