/*
 * Parses, checks and prints address family pairs. Text and attribute log input both pass through
 * `checked`, which refuses a family above 65535 before it is narrowed.
 */
#include <Kiv/Describe.h>
#include <Routing/AfiSafi.h>

#include <limits>

namespace Routing::Bgp {

constinit Kiv::KivType const AfiSafi::_kivType = Kiv::describeValue<AfiSafi>("Routing::Bgp::AfiSafi");

AfiSafi::AfiSafi(Kiv::TextIterator& it, Kiv::TextIterator const& end) {
  // Held in 64 bits so that the shift loses nothing: in 32 bits, 16777217/1 would wrap round to
  // 1/1.
  Kiv::U64 const family = Kiv::parseValue<Kiv::U32>(it, end);
  Kiv::needString(it, end, "/");
  *this = checked(family << 8 | Kiv::parseValue<Kiv::U8>(it, end));
}

AfiSafi AfiSafi::checked(Kiv::U64 word) {
  if (word >> 8 > std::numeric_limits<Kiv::U16>::max()) Kiv::throwRangeException("address family out of range");
  return {Kiv::U16(word >> 8), Kiv::U8(word)};
}

Kiv::String valueToStrep(AfiSafi family) {
  return std::to_string(family.afi()) + '/' + std::to_string(family.safi());
}

std::ostream& operator<<(std::ostream& stream, AfiSafi family) { return stream << valueToStrep(family); }

}  // namespace Routing::Bgp
