#include "SupportFolder.h"

#include <cstdlib>
#include <memory>

#include "printerdesc.h"

namespace varnix {

std::string SupportFolder() {
  // One lookup for every program: the queue tools and the CUPS filter use
  // the same C function.
  std::unique_ptr<char, decltype(&std::free)> folder(varnix_support_path(nullptr), &std::free);
  return folder ? folder.get() : "/";
}

std::string SupportPath(const std::string& relative) {
  return SupportFolder() + relative;
}

}  // namespace varnix
