// Trace lines, off until a program asks for them:
//
//   Kiv::Tracing::streamIs(&std::cerr);
//   Kiv::Tracing::levelIs("Bgp", 8, true);
//
// A line reads "<facility> <level> <file>:<line> <function>: <message>". The settings belong to the process;
// change them only while no other thread traces.
#pragma once

#include <iosfwd>
#include <sstream>
#include <string_view>

#pragma GCC visibility push(default)
namespace Kiv {

struct Tracing {
  /// Where enabled lines go; null, as at the start, drops them.
  static void streamIs(std::ostream* stream);
  static void levelIs(std::string_view facility, unsigned level, bool enabled);
};

class TraceHandle {
 public:
  struct Position {
    char const* file;
    unsigned line;
    char const* function;
  };

  /// `facility` must outlive the handle.
  constexpr explicit TraceHandle(std::string_view facility) : facility_(facility) {}

  bool enabled(unsigned level) const;

  /// Writes `pieces` as one line. Nothing is formatted while the level is off.
  template <class... Pieces>
  void trace(unsigned level, Position const& position, Pieces const&... pieces) const {
    if (!enabled(level)) return;
    std::ostringstream message;
    (message << ... << pieces);
    emit(level, position, message.view());
  }

 private:
  void emit(unsigned level, Position const& position, std::string_view message) const;

  std::string_view facility_;
};

}  // namespace Kiv
#pragma GCC visibility pop
