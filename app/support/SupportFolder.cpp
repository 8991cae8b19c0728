#include "SupportFolder.h"

#include <cstdlib>

#ifndef VARNIXRIP_DEFAULT_SUPPORT_DIR
#define VARNIXRIP_DEFAULT_SUPPORT_DIR "/Library/Application Support/VarnixRIP/"
#endif

namespace varnix {

std::string SupportFolder() {
  const char* env = std::getenv("VARNIXRIP_SUPPORT_DIR");
  std::string folder = (env && *env) ? env : VARNIXRIP_DEFAULT_SUPPORT_DIR;
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string SupportPath(const std::string& relative) {
  return SupportFolder() + relative;
}

}  // namespace varnix
