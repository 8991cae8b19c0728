/*
 * Fills a list that owns its records with the fixed plug-in names; loading again replaces them.
 */
#include "OutputPluginManager.h"

#include <wx/listimpl.cpp>

WX_DEFINE_LIST(COutputPluginDataList);

COutputPluginManager::COutputPluginManager() { m_plugins.DeleteContents(true); }

void COutputPluginManager::LoadPluginsData() {
  m_plugins.Clear();
  for (const char* name : {"Z-PDFXM", "Z-PDF", "Z-TONE", "JPEG"}) m_plugins.Append(new COutputPluginData(name));
}
