// The question of a message box without the box: the print thread asks its
// Retry/Abort question with it, and CTarnBox shows its own through it.
#pragma once

#include "AlertService.h"

#include <wx/string.h>

// What a CTarnBox asks: a plain value that any thread may build and ask
// with TarnBoxQuestion::Ask, without making a window object.
struct TarnBoxQuestion {
  TarnBoxQuestion(const wxString& message, const wxString& caption, long style);

  wxString message;
  wxString caption;
  long style;
  wxString yesText;     // translated "Yes" unless replaced
  wxString noText;      // translated "No"
  wxString cancelText;  // translated "Cancel"
  wxString okText;      // translated "OK"

  // Asks and waits: 5103 Yes, 5104 No, 5101 Cancel, 5100 OK; 5101 when the
  // alert cannot be shown.
  int Ask() const;
};

// How a style becomes an alert: its level, its button titles, and the
// answer each response gives (default, alternate, other, cancelled).
struct TarnBoxAlert {
  varnix::AlertRequest request;
  int answers[4];
};
TarnBoxAlert MapTarnBoxQuestion(const TarnBoxQuestion& question);
