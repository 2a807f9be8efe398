// The 32-bit number of an autonomous system. Its text form is the plain number.
#pragma once

#include <Kiv/Hash.h>
#include <Kiv/NboAttrLog/Out.h>
#include <Kiv/Text.h>

#pragma GCC visibility push(default)
namespace Wirl {

// Wraps one unsigned number so that it can be parsed, printed, hashed, ordered and sent on the
// attribute log. Text goes both ways through the library's own U32 conversions, which is why no
// quotes are added, and the log constructor reads with nextU32 the same word that the log operator
// writes.
class AutonomousSystem {
 public:
  static Kiv::KivType const _kivType;

  // Not explicit, so a plain number can stand where an AutonomousSystem is expected.
  constexpr AutonomousSystem(Kiv::U32 number = 0) : number_(number) {}
  AutonomousSystem(Kiv::TextIterator& it, Kiv::TextIterator const& end)
      : number_(Kiv::parseValue<Kiv::U32>(it, end)) {}
  AutonomousSystem(Kiv::NboAttrLog::In* in, Kiv::StreamBogon) : number_(in->nextU32()) {}

  Kiv::U32 value() const { return number_; }
  Kiv::U32 hash() const { return Kiv::oneAtATimeHash(number_); }
  auto operator<=>(AutonomousSystem const&) const = default;

  friend Kiv::String valueToStrep(AutonomousSystem as) { return Kiv::valueToStrep(as.number_); }
  friend std::ostream& operator<<(std::ostream& stream, AutonomousSystem as) { return stream << valueToStrep(as); }
  friend Kiv::NboAttrLog::Out& operator<<(Kiv::NboAttrLog::Out& out, AutonomousSystem as) {
    return out << as.number_;
  }

 private:
  Kiv::U32 number_;
};

}  // namespace Wirl
#pragma GCC visibility pop
