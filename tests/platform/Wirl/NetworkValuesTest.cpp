/*
 * Pins down how addresses, prefixes, interface ids and AS numbers are ordered, written as text,
 * encoded and hashed. A shared template checks lists of display forms for order and for lossless
 * trips through text, strep and encoding. The remaining tests fix single rules, mostly about which
 * input is refused and that a refusal leaves the old value in place.
 */
#include <Wirl/AutonomousSystem.h>
#include <Wirl/IntfId.h>
#include <Wirl/IpGenPrefix.h>
#include <gmock/gmock.h>
#include <support/Values.h>

namespace {

using namespace Wirl;
using namespace Support;
using namespace std::string_view_literals;
using Kiv::RangeException;
using Kiv::U8;

/// `texts` are display forms, in ascending order.
template <class T>
void expectOrderedAndRoundTripping(std::vector<char const*> const& texts) {
  // The position in the list is the expected order, and every pair is compared in both directions.
  // A list must therefore be strictly ascending, and each text must be spelled exactly as the
  // value displays itself.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i]);
    T const value(texts[i]);
    EXPECT_EQ(displayed(value), texts[i]);
    EXPECT_EQ(Kiv::strepToValue<T>(valueToStrep(value)), value);
    EXPECT_EQ(decoded<T>(encoded(value)), value);
    for (std::size_t j = 0; j < texts.size(); ++j) {
      T const other(texts[j]);
      EXPECT_EQ(value <=> other, i <=> j) << texts[j];
      // Checked only for types that have a rank. It may tie for different values but must never
      // fall as the values rise.
      if constexpr (requires { value.kivRank(); }) {
        EXPECT_TRUE(i > j || value.kivRank() <= other.kivRank()) << texts[j];
      }
    }
  }
}

TEST(NetworkValues, OrderAsNumbersAndSurviveTextAndEncoding) {
  expectOrderedAndRoundTripping<IpAddr>({"0.0.0.0", "9.0.0.255", "10.0.0.1", "128.0.0.0", "255.255.255.255"});
  expectOrderedAndRoundTripping<Ip6Addr>({"::", "::2", "::10", "::ffff:10.0.0.1", "2001:db8::1", "fe80::"});
  expectOrderedAndRoundTripping<IpGenPrefix>({"", "0.0.0.0/0", "10.0.0.0/8", "10.0.0.0/9", "10.128.0.0/9",
                                              "255.255.255.255/32", "::/0", "::1/128", "a00::/8", "ff00::/8"});
  expectOrderedAndRoundTripping<IpGenAddrWithMask>({"", "10.0.0.1/8", "10.0.0.1/32", "10.0.0.2/0", "fe80::1/64"});
  expectOrderedAndRoundTripping<IntfId>(
      {"", "Ethernet0", "Ethernet2", "Ethernet10", "Ethernet16777215", "Loopback0", "Port-Channel7", "Tunnel1"});
}

TEST(NetworkValues, AnIpv4AddressTravelsWithItsBytesReversedAndAnAsNumberAsOneWord) {
  EXPECT_EQ(encoded(IpAddr("10.0.0.1")), encoded(0x0100000au));
  EXPECT_EQ(encoded(AutonomousSystem(4200000000)), encoded(4200000000u));
  EXPECT_EQ(decoded<AutonomousSystem>(encoded(4200000000u)).value(), 4200000000u);
}

TEST(NetworkValues, AnAddressKeepsItsValueWhenATextIsRefused) {
  IpAddr v4("10.0.0.1");
  // The sv literals keep the zero byte and the x behind it, so a parser that stopped at the zero
  // would wrongly accept 10.0.0.2.
  for (auto text : {""sv, "10.0.0"sv, "10.0.0.256"sv, "10.0.0.2 "sv, "10.0.0.2\0x"sv, "::1"sv}) {
    EXPECT_EQ(refusal([&] { v4.stringValueIs(text); }), "not an IPv4 address") << text;
  }
  EXPECT_EQ(v4.value(), 0x0a000001u);

  Ip6Addr v6("::1");
  for (auto text : {""sv, "1::2::3"sv, "fe80::2%Et1"sv, "::2\0x"sv, "10.0.0.1"sv}) {
    EXPECT_EQ(refusal([&] { v6.stringValueIs(text); }), "not an IPv6 address") << text;
  }
  EXPECT_EQ(v6.stringValue(), "::1");
}

TEST(NetworkValues, APrefixHasOneRepresentation) {
  EXPECT_EQ(IpGenPrefix("2001:DB8:0::1"), IpGenPrefix("2001:db8::1/128"));
  EXPECT_EQ(IpGenPrefix("10.0.0.1"), IpGenPrefix("10.0.0.1/32"));
  // Bits beyond the length are refused: /9 covers only the top bit of the second byte, and 64 is
  // the next one. 264 would turn into 8 if it were cut to a byte before the check.
  for (char const* text : {"10.0.0.1/8", "10.64.0.0/9", "::1/127", "10.0.0.0/33", "::/129", "10.0.0.0/264",
                           "10.0.0.0/", "10.0.0.0/8/8", "/8"}) {
    EXPECT_THROW(IpGenPrefix{text}, RangeException) << text;
  }
}

TEST(NetworkValues, TheDecodersRefuseWhatNoTextCouldMake) {
  auto const bytes = [](U8 family, char const* address, U8 length) {
    return encoded(family, Ip6Addr(address), length);
  };
  EXPECT_EQ(decoded<IpGenAddrWithMask>(bytes(1, "a00:1::", 8)), IpGenAddrWithMask("10.0.0.1/8"));
  EXPECT_THROW(decoded<IpGenPrefix>(bytes(1, "a00:1::", 8)), RangeException);
  // In turn: an unknown family, an empty value with a length, an empty value with an address, an
  // IPv4 length above 32, stray bytes behind an IPv4 address, and an IPv6 length above 128.
  for (auto const& bad : {bytes(3, "::", 0), bytes(0, "::", 1), bytes(0, "1::", 0), bytes(1, "::", 33),
                          bytes(1, "a00:1::1", 32), bytes(2, "::", 129)}) {
    EXPECT_THROW(decoded<IpGenAddrWithMask>(bad), RangeException);
  }
  for (Kiv::U32 word : {0x00000001u, 0x07000000u, 0xff000000u}) {
    EXPECT_THROW(decoded<IntfId>(encoded(word)), RangeException) << word;
  }
}

TEST(NetworkValues, AnAddressHashMixesTheAddressWithTheMaskLength) {
  EXPECT_EQ(IpGenAddrWithMask("10.0.0.1/32").hash(), 0x672057aeu);
  EXPECT_EQ(IpGenPrefix("192.168.1.0/24").hash(), 0xd16ad139u);
  EXPECT_EQ(IpGenPrefix("0.0.0.0/0").hash(), 0xcaa3caa3u);
  EXPECT_EQ(IpGenPrefix("fe80::/10").hash(), Kiv::wangHash(Ip6Addr("fe80::").hash() ^ 10));
  EXPECT_EQ(IpGenPrefix().hash(), 0u);
}

TEST(NetworkValues, AnInterfaceHasAFullAShortAndAKernelName) {
  EXPECT_EQ(stringToQuvIntf("Po7").stringValue(), "Port-Channel7");
  EXPECT_EQ(stringToQuvIntf("Port-Channel7").shortName(), "Po7");
  EXPECT_EQ(quvIntfToKernelIntf("Port-Channel7"), "bond7");
  // The last name is one above Ethernet16777215, which is accepted. Eth1 is refused although Po7
  // is understood.
  for (char const* name : {"", "7", "Ethernet", "Eth1", "eth1", "Ethernet1x", "Ethernet16777216"}) {
    EXPECT_THROW(stringToQuvIntf(name), RangeException) << name;
  }
}

}  // namespace
