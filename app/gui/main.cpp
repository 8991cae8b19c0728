// The windowed program VarnixRIP: the toolkit's entry runs the one
// CRipApp's start-up, the event loop and its shut-down.
#include <wx/app.h>

#include "RipApp.h"

int main(int argc, char** argv) {
  wxApp::SetInstance(new CRipApp);
  return wxEntry(argc, argv);
}
