/*
 * Asks the GTK widget behind a wxButton for its label and puts "stock " before it when GTK treats
 * that as a stock id.
 */
#include "ShownLabel.h"

#include <gtk/gtk.h>
#include <wx/button.h>

namespace varnix::testing {

std::string ShownButtonLabel(wxButton* button) {
  GtkButton* shown = GTK_BUTTON(button->GetHandle());
  const gchar* label = gtk_button_get_label(shown);
  const std::string text = label ? label : "";
  // GTK 3 marks the stock query as deprecated; the macros silence that warning for this one call.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  const bool stock = gtk_button_get_use_stock(shown);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return stock ? "stock " + text : text;
}

}  // namespace varnix::testing
