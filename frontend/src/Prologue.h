// The PostScript prologue run before every job: screens, separations,
// negative, page size and orientation, mirror and rotation hook, transfer
// curve.
#pragma once
#include <optional>
#include <string>

#include "orvogs.h"

namespace orvogs {

// The largest prologue, terminating NUL included.
constexpr size_t kPrologueCapacity = 32000;

// How a page is turned: the rotation the page hook applies (0 to 3, in
// quarter turns as the queue counts them) and the page device's
// /Orientation number that produces it.
struct PageTurn {
    int effective_rotation;
    int orientation;
};

PageTurn PageTurnFor(const rip_params& params);

// Whether the prologue opens the inks' threshold files (threshold
// screening of the queue on a device that takes the prologue's screens).
bool ReadsThresholdFiles(const rip_params& params);

// The prologue text, or nothing when it would not fit kPrologueCapacity.
std::optional<std::string> BuildPrologue(const rip_params& params);

}  // namespace orvogs
