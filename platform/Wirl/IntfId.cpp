/*
 * Converts interface names to and from one word that holds the kind's place in a table above a
 * 24-bit number. A name is split at its first digit and its prefix is looked up in the table,
 * while one helper prints all three forms by picking a column.
 */
#include <Kiv/Describe.h>
#include <Wirl/IntfId.h>

#include <algorithm>

namespace Wirl {

namespace {

struct Prefixes {
  std::string_view full;
  std::string_view brief;
  std::string_view kernel;
};

/// A kind is its place here, from 1, and travels on the attribute log; add new ones at the end.
constexpr Prefixes kinds[] = {
    {"Ethernet", "Et", "eth"}, {"Loopback", "Lo", "lo"},       {"Management", "Ma", "mgmt"},
    {"Vlan", "Vl", "vlan"},    {"Port-Channel", "Po", "bond"}, {"Tunnel", "Tu", "tun"},
};

constexpr unsigned numberBits = 24;
constexpr Kiv::U32 maxNumber = (1u << numberBits) - 1;

// Ethernet3 is the word 0x01000003: the shift gives 1, so the row is kinds[0], and the mask leaves
// 3. The top byte of a nonzero word must be a valid kind, which both constructors ensure.
Kiv::String nameOf(Kiv::U32 word, std::string_view Prefixes::*prefix) {
  if (word == 0) return {};
  return std::string(kinds[(word >> numberBits) - 1].*prefix) + std::to_string(word & maxNumber);
}

}  // namespace

constinit Kiv::KivType const IntfId::_kivType = Kiv::describeValue<IntfId>("Wirl::IntfId");

IntfId::IntfId(Kiv::String const& name) {
  if (name.empty()) return;
  std::string_view const prefix = name.view().substr(0, name.view().find_first_of("0123456789"));
  // The kernel column is not compared, so eth1 is refused.
  auto const kind =
      std::ranges::find_if(kinds, [&](Prefixes const& k) { return prefix == k.full || prefix == k.brief; });
  if (kind == std::end(kinds)) Kiv::throwRangeException("not an interface name");
  auto const number = Kiv::strepToValue<Kiv::U32>(name.view().substr(prefix.size()));
  // A larger number would run into the kind's bits: Vlan16777216 would come out as Port-Channel0.
  if (number > maxNumber) Kiv::throwRangeException("interface number out of range");
  word_ = Kiv::U32(kind - kinds + 1) << numberBits | number;
}

IntfId::IntfId(Kiv::NboAttrLog::In* in, Kiv::StreamBogon) : word_(in->nextU32()) {
  Kiv::U32 const kind = word_ >> numberBits;
  // Later calls index the table by this byte without a check of their own. A word with a number
  // but kind 0 is refused too.
  if (word_ != 0 && (kind == 0 || kind > std::size(kinds))) Kiv::throwRangeException("unknown kind of interface");
}

Kiv::String IntfId::stringValue() const { return nameOf(word_, &Prefixes::full); }

Kiv::String IntfId::shortName() const { return nameOf(word_, &Prefixes::brief); }

Kiv::String IntfId::kernelName() const { return nameOf(word_, &Prefixes::kernel); }

IntfId stringToQuvIntf(Kiv::String const& name) {
  if (name.empty()) Kiv::throwRangeException("not an interface name");
  return IntfId(name);
}

Kiv::String quvIntfToKernelIntf(Kiv::String const& name) { return IntfId(name).kernelName(); }

}  // namespace Wirl
