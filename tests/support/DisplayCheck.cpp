/*
 * Opens a trial xcb connection to the display named in the environment and puts the outcome into
 * words. ReportNoDisplay prints the text of DescribeDisplay, which reads the variables, connects,
 * and on failure passes xcb's error code with the saved errno to ConnectionError.
 */
#include "DisplayCheck.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Unset and empty both come back as "", so DescribeDisplay treats an empty DISPLAY like a missing
// one.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// xcb's error of a failed connection, with the system's word for a failed
// socket (a server that went, a display nobody serves).
std::string ConnectionError(int error, int systemError) {
  switch (error) {
    case XCB_CONN_ERROR:
      return std::string("the connection failed or was refused (") +
             (systemError ? std::strerror(systemError) : "no system error") +
             "; a refusal's reason from the server, such as missing authorization, is printed above)";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "an extension it needs is not supported";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "a request was too long";
    case XCB_CONN_CLOSED_PARSE_ERR: return "the display name cannot be read";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "the display has no such screen";
    default: return "connection error " + std::to_string(error);
  }
}

}  // namespace

std::string DescribeDisplay() {
  const std::string display = Variable("DISPLAY");
  if (display.empty()) return "DISPLAY is not set (window tests run through scripts/private-display.sh)";
  const std::string authority = Variable("XAUTHORITY");
  const std::string what = "the X display \"" + display + "\" (XAUTHORITY " +
                           (authority.empty() ? std::string("not set") : "\"" + authority + "\"") + ")";
  // Cleared first, so that a value left by an earlier call is not reported as the reason; 0
  // afterwards reads as "no system error".
  errno = 0;
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  // Saved at once, since the calls below may change errno.
  const int systemError = errno;
  const int error = xcb_connection_has_error(connection);
  // xcb_connect returns an object even when it fails, and that one must be released too; its error
  // has to be read before this.
  xcb_disconnect(connection);
  if (error == 0) return what + " takes connections now; the toolkit could not start on it all the same";
  return what + " cannot be opened: " + ConnectionError(error, systemError);
}

int ReportNoDisplay(const char* program) {
  std::fprintf(stderr, "%s: the toolkit could not start: %s\n", program, DescribeDisplay().c_str());
  return 2;
}
