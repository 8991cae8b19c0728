// The names a queue's separations may take. The rasteriser gives a job's
// inks the print rule of the separation of the same name, compared
// exactly (letter case counts: "cyan" is another ink than "Cyan"), and the
// first such separation wins: a second separation of one name would never
// be used, and one without a name matches no ink.
#pragma once
#include <wx/string.h>

#include "PrintSepertation.h"

// The name a separation takes for a typed one: without the blanks around
// it, which nobody sees and which would keep the name from matching a
// job's ink.
wxString InkNameAsStored(const wxString& typed);

// Why the separation may not take the name (as stored): it is empty or
// blank, or another separation of the list has it. Empty when it may.
wxString CheckSeparationName(const CPrintSepertationList& separations,
                             const CPrintSepertation* renamed, const wxString& name);

// The check before a queue is stored: one text for each name that is blank
// and for each name that more than one separation has (as stored), in list
// order; empty when every name is usable.
wxString CheckSeparationNames(const CPrintSepertationList& separations);
