// Builds the one-line display forms of the records. For their source files only.
#pragma once

#include <Kiv/String.h>

#include <sstream>

namespace Routing::Bgp {

inline char const* yesOrNo(bool flag) { return flag ? "yes" : "no"; }

template <class... Pieces>
Kiv::String joined(Pieces const&... pieces) {
  std::ostringstream line;
  (line << ... << pieces);
  return line.view();
}

}  // namespace Routing::Bgp
