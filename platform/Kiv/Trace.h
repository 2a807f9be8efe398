// Trace lines, off until a program asks for them:
//
//   Kiv::Tracing::streamIs(&std::cerr);
//   Kiv::Tracing::levelIs("Bgp", 8, true);
//
// A line reads "<facility> <level> <file>:<line> <function>: <message>". The settings belong to the process;
// change them only while no other thread traces.
//
// The message is the pieces as they print, outside text such as names included. So that it stays on its line,
// each byte of a control character or of a line or paragraph separator in UTF-8 (U+0000 to U+001F, U+007F to
// U+009F, U+2028, U+2029) is written as "\x" and two lowercase hex digits, as in the text form of a string: a
// line feed reads \x0a. Nothing else is escaped, a backslash included, so a message without such characters
// reads exactly as it was made. The price is that a message which itself holds a backslash, "x" and two hex
// digits reads like one that held the character they name.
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
