// The one running RIP of a user: a lock file "VarnixRIP" in the user's
// home folder, held (with the holder's process id in it) by the toolkit's
// single-instance checker for as long as the RIP runs. The RIP waits at
// its start while another of the same user holds it; the uninstaller asks
// the user to quit a running RIP before it removes anything under it.
#pragma once
#include <memory>

#include <wx/defs.h>
#include <wx/snglinst.h>

namespace varnix {

// The checker on the RIP's lock file, for the home folder of $HOME. While
// it lives and IsAnotherRunning() said false, this process holds the lock.
std::unique_ptr<wxSingleInstanceChecker> CreateRipInstanceChecker();

// Whether a RIP of this user runs now (another process holds the lock).
// Takes the lock for the moment of the look only.
bool IsRipRunning();

}  // namespace varnix
