// One separation (ink) of a queue and the list that holds a queue's separations.
#pragma once

#include <wx/list.h>
#include <wx/object.h>
#include <wx/string.h>

// How a separation is output ("Ink_Print" of the queue file).
enum TPrintSepMode : long {
  kSepPrintYes = 0,       // always
  kSepPrintNo = 1,        // never
  kSepPrintNotBlank = 2,  // only when it carries ink
};

// What a separation stands for ("Ink_Flag" of the queue file).
enum TSepKind : long {
  kSepKindProcess = 1,      // Cyan, Magenta, Yellow, Black
  kSepKindOtherColors = 2,  // every colour of a job that the queue does not list
  kSepKindUser = 4,         // added by the user
};

class CPrintSepertation : public wxObject {
 public:
  CPrintSepertation();
  CPrintSepertation(const wxString& name, float angle, long printType, long kind, float cyan,
                    float magenta, float yellow, float black, int cellWidth, int cellHeight,
                    const wxString& threshold);
  CPrintSepertation(long index, const wxString& name, float angle, long printType, long kind,
                    float cyan, float magenta, float yellow, float black, int cellWidth,
                    int cellHeight, const wxString& threshold);
  ~CPrintSepertation() override = default;

  wxString m_name;     // ink name, also the entry's key in its list
  long m_index;        // position in the list when the entry was created
  float m_angle;       // screen angle, degrees
  long m_printType;    // TPrintSepMode
  long m_kind;         // TSepKind
  float m_cyan, m_magenta, m_yellow, m_black;  // the ink's colour, percent
  int m_cellWidth, m_cellHeight;                // threshold cell of the screen
  wxString m_threshold;                         // threshold file of the screen
};

// Separations in queue order, keyed by ink name (keys need not be unique;
// every access goes by position). The list does not delete its entries
// unless told to (DeleteContents); its owner frees them.
WX_DECLARE_LIST(CPrintSepertation, CPrintSepertationList);

// Deletes every entry of the list and empties it.
void ClearSeparationList(CPrintSepertationList* list);
