/*
 * Builds separation records and frees the lists that hold them. The default constructor and the
 * one without an index pass on to the constructor with all twelve values, which sets every field,
 * so a new field needs its initializer only there.
 */
#include "PrintSepertation.h"

#include <wx/listimpl.cpp>
WX_DEFINE_LIST(CPrintSepertationList);

CPrintSepertation::CPrintSepertation()
    : CPrintSepertation(0, wxString(), 0, 0, 0, 0, 0, 0, 0, 0, 0, wxString()) {}

CPrintSepertation::CPrintSepertation(const wxString& name, float angle, long printType, long kind,
                                     float cyan, float magenta, float yellow, float black,
                                     int cellWidth, int cellHeight, const wxString& threshold)
    : CPrintSepertation(0, name, angle, printType, kind, cyan, magenta, yellow, black, cellWidth,
                        cellHeight, threshold) {}

CPrintSepertation::CPrintSepertation(long index, const wxString& name, float angle, long printType,
                                     long kind, float cyan, float magenta, float yellow,
                                     float black, int cellWidth, int cellHeight,
                                     const wxString& threshold)
    : m_name(name),
      m_index(index),
      m_angle(angle),
      m_printType(printType),
      m_kind(kind),
      m_cyan(cyan),
      m_magenta(magenta),
      m_yellow(yellow),
      m_black(black),
      m_cellWidth(cellWidth),
      m_cellHeight(cellHeight),
      m_threshold(threshold) {}

void ClearSeparationList(CPrintSepertationList* list) {
  if (!list) return;
  if (list->GetDeleteContents()) {  // the list deletes its entries itself
    list->Clear();
    return;
  }
  // Without DeleteContents the nodes hold bare pointers, so the entries are deleted here first.
  // The nodes stay intact during the walk, which is why GetNext works after the delete; Clear then
  // removes the nodes with their dangling pointers.
  for (CPrintSepertationList::compatibility_iterator node = list->GetFirst(); node;
       node = node->GetNext())
    delete node->GetData();
  list->Clear();
}
