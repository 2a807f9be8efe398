// The administrative distance of a route; the lower one wins. Its text form is the plain number.
#pragma once

#include <Kiv/NboAttrLog/Out.h>
#include <Kiv/Text.h>

#pragma GCC visibility push(default)
namespace Routing {

// Wraps a single byte as a type of its own, so that it can be compared, hashed, printed and sent
// on the attribute log. The two reading constructors take in what the two output operators write,
// so each format has to change on both sides together.
class RoutePreference {
 public:
  static Kiv::KivType const _kivType;

  // Plain numbers convert implicitly; beyond 255 only the low eight bits would remain.
  constexpr RoutePreference(Kiv::U8 value = 1) : value_(value) {}
  RoutePreference(Kiv::TextIterator& it, Kiv::TextIterator const& end)
      : value_(Kiv::parseValue<Kiv::U8>(it, end)) {}
  RoutePreference(Kiv::NboAttrLog::In* in, Kiv::StreamBogon) : value_(in->nextU8()) {}

  Kiv::U8 value() const { return value_; }
  Kiv::U32 hash() const { return value_; }
  // Compares numerically, so the winning route is the lesser: 20 < 110.
  auto operator<=>(RoutePreference const&) const = default;

  friend Kiv::String valueToStrep(RoutePreference pref) { return Kiv::valueToStrep(pref.value_); }
  friend std::ostream& operator<<(std::ostream& stream, RoutePreference pref) {
    return stream << valueToStrep(pref);
  }
  friend Kiv::NboAttrLog::Out& operator<<(Kiv::NboAttrLog::Out& out, RoutePreference pref) {
    return out << pref.value_;
  }

 private:
  Kiv::U8 value_;
};

}  // namespace Routing
#pragma GCC visibility pop
