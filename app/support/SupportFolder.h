// Where the installed system keeps its data, queues, tools and resources.
#pragma once
#include <string>

namespace varnix {

// The support folder, always ending in "/". The environment variable
// VARNIXRIP_SUPPORT_DIR relocates it (tests, users without root);
// otherwise it is the folder fixed at build time.
std::string SupportFolder();

// A path inside the support folder, e.g. SupportPath("Data/Devices.xml").
std::string SupportPath(const std::string& relative);

}  // namespace varnix
