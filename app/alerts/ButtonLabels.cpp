#include "ButtonLabels.h"

#include <wx/button.h>
#include <wx/stockitem.h>
#include <wx/window.h>

void SetPlainButtonLabel(wxButton* button, const wxString& label) {
  // The toolkit chooses the stock item by the id the button has while its
  // label is set; under an id of no stock item the label stays the text.
  const wxWindowID id = button->GetId();
  button->SetId(wxID_NONE);
  button->SetLabel(label);
  button->SetId(id);
}

void ShowPlainButtonLabels(wxWindow* window) {
  for (wxWindow* child : window->GetChildren()) {
    if (child->IsTopLevel()) continue;
    if (auto* button = dynamic_cast<wxButton*>(child); button && wxIsStockID(button->GetId()))
      SetPlainButtonLabel(button, button->GetLabel());
    ShowPlainButtonLabels(child);
  }
}
