/*
 * Checks small routing values in their text and encoded forms, and that a value out of range is
 * refused whichever way it comes in.
 */
#include <L3/VrfName.h>
#include <Routing/AfiSafi.h>
#include <Routing/RoutePreference.h>
#include <gmock/gmock.h>
#include <support/Values.h>

namespace {

using namespace Support;
using Kiv::RangeException;
using Routing::RoutePreference;
using Routing::Bgp::AfiSafi;

TEST(RoutingValues, AnAddressFamilyKeepsBothNumbersAndRefusesLargerOnes) {
  AfiSafi const family(16388, 71);
  EXPECT_EQ(displayed(family), "16388/71");
  EXPECT_EQ(Kiv::strepToValue<AfiSafi>("16388/71"), family);
  EXPECT_EQ(decoded<AfiSafi>(encoded(family)), family);
  // 16388 is 0x4004 and 71 is 0x47, so the hash is 0x4043.
  EXPECT_EQ(family.hash(), 16388u ^ 71u);

  // The first number must fit 16 bits and the second 8. The last text is 2 to the 24th plus 1,
  // which would turn into 1 if its high bits were dropped.
  for (char const* text : {"1", "1/", "1/256", "65536/1", "16777217/1"}) {
    EXPECT_NE(parseError<AfiSafi>(text), "") << text;
  }
  // The two numbers take 24 bits, and this word has a bit set above them.
  EXPECT_THROW(decoded<AfiSafi>(encoded(0x01000101u)), RangeException);
}

TEST(RoutingValues, ARoutePreferenceIsOneByteShownAsANumber) {
  // The byte 65 is the letter A, so the encoding is the raw byte and not its digits.
  EXPECT_EQ(encoded(RoutePreference(65)), "A");
  EXPECT_EQ(displayed(decoded<RoutePreference>("A")), "65");
  EXPECT_EQ(parseError<RoutePreference>("256"), "number out of range");
}

TEST(RoutingValues, AVrfNameIsLimitedHoweverItIsMade) {
  Kiv::String const longest = std::string(100, 'v');
  EXPECT_EQ(decoded<L3::VrfName>(encoded(longest)), longest);

  Kiv::String const tooLong = std::string(101, 'v');
  // The constructor, the decoder and the parser must give this same message, so none of them gets
  // round the limit.
  auto const message = "VrfName::bytes > VrfName::maxLength not allowed";
  EXPECT_EQ(refusal([&] { L3::VrfName{tooLong}; }), message);
  EXPECT_EQ(refusal([&] { decoded<L3::VrfName>(encoded(tooLong)); }), message);
  EXPECT_EQ(parseError<L3::VrfName>(valueToStrep(tooLong)), message);
}

}  // namespace
