#include <Kiv/Trace.h>

#include <set>

namespace Kiv {

namespace {

std::ostream* sink = nullptr;

auto& enabledLevels() {
  static std::set<std::pair<std::string, unsigned>> levels;
  return levels;
}

}  // namespace

void Tracing::streamIs(std::ostream* stream) { sink = stream; }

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

void TraceHandle::emit(unsigned level, Position const& position, std::string_view message) const {
  *sink << facility_ << ' ' << level << ' ' << position.file << ':' << position.line << ' ' << position.function
        << ": " << message << '\n';
}

}  // namespace Kiv
