// The output plug-ins a queue can name for its trapping output, and their
// list in a choice control.
#pragma once

#include <wx/ctrlsub.h>
#include <wx/list.h>
#include <wx/object.h>
#include <wx/string.h>

class COutputPluginData : public wxObject {
 public:
  explicit COutputPluginData(const wxString& name = wxString(), int id = -1) : m_id(id), m_name(name) {}
  int m_id;
  wxString m_name;
};
WX_DECLARE_LIST(COutputPluginData, COutputPluginDataList);

class COutputPluginManager : public wxObject {
 public:
  COutputPluginManager();

  // Replaces the list with the fixed plug-ins: "Z-PDFXM", "Z-PDF", "Z-TONE", "JPEG".
  void LoadPluginsData();
  const COutputPluginDataList& GetPlugins() const { return m_plugins; }

  // Fills control with the plug-in names, each item carrying its own copy of
  // the plug-in's record as client data. Defined here, in the header, so
  // that this library needs no window toolkit: only code that has controls
  // compiles these two.
  void LinkDataToControl(wxControlWithItems* control) const {
    if (!control) return;
    UnlinkDataFromControl(control);
    for (const COutputPluginData* plugin : m_plugins)
      control->Append(plugin->m_name, new COutputPluginData(plugin->m_name, plugin->m_id));
  }

  // Deletes the records attached by LinkDataToControl and empties control.
  static void UnlinkDataFromControl(wxControlWithItems* control) {
    if (!control) return;
    if (control->HasClientUntypedData())
      for (unsigned int i = 0; i < control->GetCount(); ++i) {
        delete static_cast<COutputPluginData*>(control->GetClientData(i));
        control->SetClientData(i, nullptr);
      }
    control->Clear();
  }

 private:
  COutputPluginDataList m_plugins;
};
