/*
 * Defines the constant word lists behind the list columns and print rules. wxTRANSLATE marks a
 * literal for catalogue extraction and yields it unchanged.
 */
#include "NameTables.h"

#include <wx/intl.h>

// Unlike the pointer tables below, these strings are constructed at program start.
const wxString TPrintSepType[3] = {wxTRANSLATE("Yes"), wxTRANSLATE("No"),
                                   wxTRANSLATE("Not Blank")};

const char* const pchSeparationsHeaders[3] = {wxTRANSLATE("Ink Name"), wxTRANSLATE("Print"),
                                                wxTRANSLATE("Angle")};

const char* const pchJobsListColNames[5] = {wxTRANSLATE("Type"), wxTRANSLATE("Document Name"),
                                              wxTRANSLATE("Status"), wxTRANSLATE("Size"),
                                              wxTRANSLATE("Submitted")};

const char* const pchPrintersManListColNames[4] = {
    wxTRANSLATE("Printer Alias"), wxTRANSLATE("Model"), wxTRANSLATE("Queue Name"),
    wxTRANSLATE("Folder")};
