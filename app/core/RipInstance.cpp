#include "RipInstance.h"

#include <wx/log.h>

namespace varnix {

namespace {
const char* const kRipInstanceName = "VarnixRIP";
}  // namespace

std::unique_ptr<wxSingleInstanceChecker> CreateRipInstanceChecker() {
  auto checker = std::make_unique<wxSingleInstanceChecker>();
  checker->Create(kRipInstanceName);
  return checker;
}

bool IsRipRunning() {
  wxLogNull quiet;  // a stale lock file is replaced with a log line
  return CreateRipInstanceChecker()->IsAnotherRunning();
}

}  // namespace varnix
