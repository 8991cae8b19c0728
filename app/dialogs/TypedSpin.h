// A number typed into a spin control. The toolkit keeps the control's value
// within its range, but leaves a typed text as it is: "999" in a control
// that stops at 127 would show 999 while 127 is stored. So a typed text is
// read here (TypedNumber.h) before anything is stored.
#pragma once
#include <optional>

#include <wx/string.h>

class wxSpinCtrl;
class wxWindow;

// The whole number the control's text holds when it lies within the
// control's range. A number outside the range (or not whole) is refused on
// the spot: the control shows `shown` (the value stored) again, and a
// message on parent gives refusalFormat filled with the range's minimum and
// maximum, under caption. A text that is no number yet (empty, a sign)
// answers nothing.
std::optional<int> ReadTypedSpin(wxSpinCtrl& spin, int shown, const wxString& refusalFormat,
                                 const wxString& caption, wxWindow* parent);

// The refusal of refusalFormat for the control's range when its text holds
// no whole number within the range (checked before the dialog stores its
// values); empty when it does.
wxString CheckTypedSpin(const wxSpinCtrl& spin, const wxString& refusalFormat);
