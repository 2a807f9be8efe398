/*
 * Holds the process-wide trace settings and writes the enabled lines. `trace` in the header asks
 * `enabled` first, formats the pieces only then, and hands the result to `emit`, which escapes the
 * message so that it cannot break the line.
 */
#include <Kiv/Trace.h>

#include <ostream>
#include <set>

namespace Kiv {

namespace {

std::ostream* sink = nullptr;

// Built on first use, so that initialisers of other sources can already set levels.
auto& enabledLevels() {
  static std::set<std::pair<std::string, unsigned>> levels;
  return levels;
}

/// How many bytes from `at` on are written as escapes; see the header.
std::size_t escapedAt(std::string_view text, std::size_t at) {
  // Reads 0 past the end, so a separator cut short by the end of the text matches nothing below.
  auto const byte = [&](std::size_t offset) -> unsigned char {
    return at + offset < text.size() ? text[at + offset] : 0;
  };
  unsigned char const first = byte(0);
  if (first < 0x20 || first == 0x7f) return 1;
  if (first == 0xc2 && byte(1) >= 0x80 && byte(1) <= 0x9f) return 2;
  if (first == 0xe2 && byte(1) == 0x80 && (byte(2) == 0xa8 || byte(2) == 0xa9)) return 3;
  return 0;
}

void writeEscaped(std::ostream& out, std::string_view text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::size_t plain = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t const escaped = escapedAt(text, at);
    if (!escaped) {
      ++at;
      continue;
    }
    // `plain` marks the start of the text not yet written. For "a", line feed, "b", this writes
    // "a", the loop writes \x0a, and "b" follows after the last round.
    out << text.substr(plain, at - plain);
    for (unsigned char const c : text.substr(at, escaped)) out << '\\' << 'x' << digits[c >> 4] << digits[c & 0xf];
    plain = at += escaped;
  }
  out << text.substr(plain);
}

}  // namespace

void Tracing::streamIs(std::ostream* stream) { sink = stream; }

// Levels are matched exactly: enabling 8 does not enable 7.
void Tracing::levelIs(std::string_view facility, unsigned level, bool enabled) {
  if (enabled) {
    enabledLevels().emplace(facility, level);
  } else {
    enabledLevels().erase({std::string(facility), level});
  }
}

bool TraceHandle::enabled(unsigned level) const {
  return sink && enabledLevels().contains({std::string(facility_), level});
}

// Needs a sink, which `enabled` has checked for `trace`.
void TraceHandle::emit(unsigned level, Position const& position, std::string_view message) const {
  *sink << facility_ << ' ' << level << ' ' << position.file << ':' << position.line << ' ' << position.function
        << ": ";
  writeEscaped(*sink, message);
  *sink << '\n';
}

}  // namespace Kiv
