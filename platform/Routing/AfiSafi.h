// An address family and a subsequent address family, by their IANA numbers. The text form is "1/128".
#pragma once

#include <Kiv/NboAttrLog/Out.h>
#include <Kiv/Text.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

// Packs both numbers into one word, the family above the low 8 bits that hold the subsequent
// family: 1/128 is 0x180. The default is 0/0.
class AfiSafi {
 public:
  static Kiv::KivType const _kivType;

  AfiSafi() = default;
  constexpr AfiSafi(Kiv::U16 afi, Kiv::U8 safi) : word_(Kiv::U32(afi) << 8 | safi) {}
  AfiSafi(Kiv::TextIterator& it, Kiv::TextIterator const& end);
  AfiSafi(Kiv::NboAttrLog::In* in, Kiv::StreamBogon) : AfiSafi(checked(in->nextU32())) {}

  Kiv::U16 afi() const { return Kiv::U16(word_ >> 8); }
  Kiv::U8 safi() const { return Kiv::U8(word_); }
  // Different pairs may collide: 1/128 and 128/1 both give 129.
  Kiv::U32 hash() const { return safi() ^ afi(); }
  // Comparing the word orders by family first: 1/128 (384) comes before 2/1 (513).
  auto operator<=>(AfiSafi const&) const = default;

  friend Kiv::NboAttrLog::Out& operator<<(Kiv::NboAttrLog::Out& out, AfiSafi family) { return out << family.word_; }

 private:
  static AfiSafi checked(Kiv::U64 word);

  Kiv::U32 word_ = 0;
};

Kiv::String valueToStrep(AfiSafi family);
std::ostream& operator<<(std::ostream& stream, AfiSafi family);

}  // namespace Routing::Bgp
#pragma GCC visibility pop
