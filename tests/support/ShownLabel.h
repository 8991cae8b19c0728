// What GTK draws on a button, which a toolkit label does not tell: GTK
// draws a button whose label is the standard one for its id as its own
// stock item, in the words of the system's locale.
#pragma once
#include <string>

class wxButton;

namespace varnix::testing {

// The label GTK shows, with its mnemonic marks ("_Abbrechen"); for a stock
// item its name ("stock gtk-cancel").
std::string ShownButtonLabel(wxButton* button);

}  // namespace varnix::testing
