/*
 * Checks the records of the BGP model in their text form, their binary encoding and their display
 * form. samples() holds the text and the encoding of one value per record, and both the round-trip
 * test and the truncation test run over that table, so a new row is covered by both. The later
 * tests build values through constructors, the decoder and forging helpers to pin down defaults,
 * order, error messages and limits. The length limit of a password in particular has to hold on
 * several separate ways in.
 */
#include <gmock/gmock.h>
#include <support/Values.h>

#include <BgpCommon/Bgp>

namespace {

using namespace Routing::Bgp;
using namespace Support;
using Kiv::String;
using Routing::RouteProto;
using testing::HasSubstr;
using Wirl::IpGenAddrWithMask;
using Wirl::IpGenPrefix;

/// `fields` is what stands between the braces of the text form, and `items` the encoding of the same value.
struct Sample {
  char const* type;
  char const* fields;
  std::string items;

  Kiv::KivType const& descriptor() const { return *Kiv::typeNode(std::string("Routing::Bgp::") + type); }
  std::string text() const {
    // Only a record with fields carries the label. FibSync gets its type name and braces,
    // LocalPref is the bare 100, and TtlSecAclName, which has no fields, is the empty text.
    bool const labelled = descriptor().flags == Kiv::TypeFlags::record && *fields;
    return labelled ? std::string("Value('Routing::Bgp::") + type + "', ** {" + fields + "})" : fields;
  }
};

// A row's encoding is its field values in the order of the text, without names or separators.
// Enumerators appear by name in the text and as numbers in the encoding, as with appEcmp and 2; a
// type number without a name, such as 9, is a number in both.
std::vector<Sample> samples() {
  IpGenPrefix const prefix("10.0.0.0/8");
  IpGenAddrWithMask const host("fe80::1/64");
  Wirl::IntfId const interface("Ethernet1");
  auto const peer = PeerConfigKey::fromText("spines");
  return {
      {"LocalPref", "100", encoded(100u)},
      {"MED", "4294967295", encoded(0xffffffffu)},
      {"BgpMd5Password", "'secret'", encoded(String("secret"))},
      {"TtlSecAclName", "", ""},
      {"DefaultMaintenanceInitiatorRmap", "", ""},
      {"DefaultMaintenanceReceiverRmap", "", ""},
      {"FibSync", "'enable': True, 'batchSize': 7", encoded(true, 7u)},
      {"LocalAs", "'asn': 64512, 'fallback': True", encoded(64512u, true)},
      {"RemovePrivateAs", "'removePrivateAs': True, 'always': False, 'replaceAs': False",
       encoded(true, false, false)},
      {"MaxRoutesConfig",
       "'maxRoutes': 1, 'maxRoutesThreshold': 2, 'maxRoutesRestart': 3, 'maxRoutesWarningOnly': True",
       encoded(1u, 2u, 3u, true)},
      {"RoutePreferenceOrNone", "'pref': 200, 'set': True", encoded(U8{200}, true)},
      {"AddPathSendConfig", R"('app': appEcmp, 'enable': True, 'pathLimit': 4, 'matchMap': '%s\'})')",
       encoded(2, true, 4u, String("%s'})"))},
      {"Network", "'network': '10.0.0.0/8', 'restricted': True, 'routeMap': 'RM'",
       encoded(prefix, true, String("RM"))},
      {"Redistribute", "'proto': isis, 'routeType': 'T', 'routeMap': 'RM', 'metricType': 2, 'isisLevel': 1",
       encoded(RouteProto::isis, String("T"), String("RM"), U8{2}, U8{1})},
      {"PeerSpecifier", "'prefix': '10.0.0.0/8', 'hasAsn': False, 'asn': 9, 'peerFilter': 'F'",
       encoded(prefix, false, 9u, String("F"))},
      {"AggregateAddress",
       "'address': '10.0.0.0/8', 'summaryOnly': True, 'asSet': False, 'matchMap': 'M', 'attrMap': 'A', "
       "'advertiseOnly': True",
       encoded(prefix, true, false, String("M"), String("A"), true)},
      {"TtlSecurityConfig", "'addr': 'fe80::1/64', 'ttl': 254, 'noTtl': False, 'add': True, 'dynamic': False",
       encoded(host, 254u, false, true, false)},
      {"TtlSecurityKey", "'addr': 'fe80::1/64', 'isDynamic': True, 'intf': 'Ethernet1'",
       encoded(host, true, interface)},
      {"PeerConfigKey", "'type': 9, 'group': 'G', 'v4Addr': '10.0.0.1', 'v6Addr': '::1', 'llIntf': 'Ethernet1'",
       encoded(9, String("G"), 0x0100000au, Wirl::Ip6Addr("::1"), interface)},
      {"PeerClearRequest",
       "'peer': Value('Routing::Bgp::PeerConfigKey', ** {'type': peerGroup, 'group': 'spines', "
       "'v4Addr': '0.0.0.0', 'v6Addr': '::', 'llIntf': ''}), 'allPeers': False, 'soft': True, "
       "'direction': peerClearSoftOut, 'transportBasedClear': True, 'errorStats': False, 'counters': False",
       encoded(peer, false, true, 2, true, false, false)},
  };
}

TEST(ValueRecords, TextFormAndEncodingHoldTheFieldsInOrderAndNothingElse) {
  for (Sample sample : samples()) {
    SCOPED_TRACE(sample.type);
    Kiv::KivType const& type = sample.descriptor();
    // The extra brackets imitate a value nested in another record. The parser must stop exactly in
    // front of them, even after a bare number such as 100.
    String const followed = sample.text() + "})";
    Kiv::TextIterator it = followed.begin();
    Kiv::Value const parsed(type, it, followed.end());
    EXPECT_STREQ(it, "})");

    auto const out = Kiv::allocate<Kiv::NboAttrLog::Out>();
    // The log frames what is encoded: the header is set before the fields and commit() ends the
    // record. unframed() takes the frame off again, so only the body is compared.
    out->nextHeaderIs({});
    type.valueOps->encode(*out, parsed.raw());
    out->commit();
    EXPECT_EQ(unframed(out->unsent()).at(0).body, sample.items);

    // This direction starts from the table and not from the bytes just written, so a mistake made
    // alike in encoder and decoder cannot cancel itself out.
    Kiv::NboAttrLog::In in(sample.items);
    Kiv::Value const read(type, in);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(type.valueOps->text(read.raw()), sample.text());
  }
}

TEST(ValueRecords, ATruncatedTextOrEncodingIsRefusedAndLeaksNothing) {
  for (Sample sample : samples()) {
    SCOPED_TRACE(sample.type);
    Kiv::KivType const& type = sample.descriptor();
    // The sample keeps its bytes in std::string, so this counts only the strings that decoding and
    // parsing create.
    std::size_t const strings = String::kivAllocTrackTypeInfo_.live();
    // The full length is left out because it would decode. A type without fields has no bytes, and
    // the loop does not run for it.
    for (std::size_t length = 0; length < sample.items.size(); ++length) {
      Kiv::NboAttrLog::In in({sample.items.data(), length});
      EXPECT_THROW(Kiv::Value(type, in), Kiv::AttrLogRecordException) << length;
    }
    // The start of a number is a number.
    std::string const text = sample.text();
    for (std::size_t length = 0; length < text.size() && !std::isdigit(text[0]); ++length) {
      EXPECT_THROW(type.fromText(&type, text.substr(0, length), false), Kiv::RangeException) << length;
    }
    // A cut can fall after some strings have been read: AggregateAddress already holds its
    // matchMap when attrMap is missing. The exception has to release those as well.
    EXPECT_EQ(String::kivAllocTrackTypeInfo_.live(), strings);
  }
}

TEST(ValueRecords, AParseErrorNamesTheFieldOrTheMissingPiece) {
  EXPECT_EQ(parseError<LocalPref>("high"), "bad value for 'value': expected a number");
  // Both fields are present here, but the parser takes them in declared order only and stops at
  // the first that is out of place.
  EXPECT_EQ(parseError<FibSync>("Value('Routing::Bgp::FibSync', ** {'batchSize': 7, 'enable': True})"),
            R"(expected "'enable': ")");

  // Spoils the first occurrence of the piece in the text of a default request. The piece must
  // occur there, or replace() throws std::out_of_range.
  auto const spoilt = [](std::string_view piece) {
    std::string text = valueToStrep(PeerClearRequest()).stdString();
    return parseError<PeerClearRequest>(text.replace(text.find(piece), piece.size(), "wrong"));
  };
  EXPECT_THAT(spoilt("peerClearSoftBoth"), HasSubstr("'direction'"));
  // Each level of nesting puts its own field name in front, so the message reads as a path from
  // the outer record inwards.
  EXPECT_EQ(spoilt("0.0.0.0"), "bad value for 'peer': bad value for 'v4Addr': not an IPv4 address");
}

TEST(ValueRecords, TheDefaultTestKnowsTheDefaultsThatAreNotZero) {
  // The operator asks whether a value equals its default, not whether it is zero. The preference
  // defaults to 1, so 1 passes and 5 does not, even with set being false.
  EXPECT_TRUE(!RoutePreferenceOrNone(1, false));
  EXPECT_FALSE(!RoutePreferenceOrNone(5, false));

  PeerSpecifier specifier{IpGenPrefix("")};
  EXPECT_TRUE(!specifier);
  // hasAsn starts out true, so clearing it moves the value away from its default.
  specifier.hasAsn = false;
  EXPECT_FALSE(!specifier);
}

TEST(ValueRecords, AddPathConfigsOrderFieldByFieldWithASignedApp) {
  auto const config = [](U32 app, bool enable, U32 limit, char const* map) {
    return decoded<AddPathSendConfig>(encoded(app, enable, limit, String(map)));
  };
  // As a signed number 0x80000000 is the lowest app and comes before 0, while the path limit is
  // unsigned, so 0xffffffff follows 1. Where a field decides, later ones often point the other
  // way: enable false with limit 9 still precedes true with limit 1.
  std::vector const ascending = {config(0x80000000, true, 9, "z"), config(0, false, 9, "z"),
                                 config(0, true, 1, "z"),          config(0, true, 0xffffffff, "a"),
                                 config(0, true, 0xffffffff, "b"), config(1, false, 0, "")};
  for (std::size_t i = 1; i < ascending.size(); ++i) EXPECT_LT(ascending[i - 1], ascending[i]);
}

TEST(ValueRecords, DisplayFormsAreOneLineOfSettings) {
  EXPECT_EQ(RemovePrivateAs(true, false, true).toStrep(), "removePrivateAs=yes; always=no; replaceAs=yes");

  Network network(IpGenPrefix("10.0.0.0/8"));
  network.routeMap = "RM";
  EXPECT_EQ(network.toStrep(), "10.0.0.0/8; routeMap=RM; restricted=no");

  Redistribute redistribute(RouteProto::isis);
  // This setting must not show up in the line below, whereas the empty routeMap is still printed.
  redistribute.routeType = "hidden";
  redistribute.metricType = 2;
  redistribute.isisLevel = 1;
  EXPECT_EQ(redistribute.toStrep(), "isis; routeMap=; metricType=2; isisLevel=1");

  AggregateAddress aggregate(IpGenPrefix("10.0.0.0/8"));
  aggregate.asSet = true;
  aggregate.matchMap = "M";
  aggregate.attrMap = "A";
  // The spacing after the semicolons is uneven, and the comparison is exact, so evening it out
  // would change the display form.
  EXPECT_EQ(aggregate.toStrep(), "10.0.0.0/8;summaryOnly=no; asSet=yes; matchMap=M;attrMap=A; advertiseOnly=no");
  // Through a stream the same value shows its text form and not the line of settings.
  EXPECT_EQ(displayed(aggregate), valueToStrep(aggregate));
}

TEST(Md5Password, EveryWayOfMakingOneLimitsItsLength) {
  String const longest = std::string(80, 'p');
  EXPECT_EQ(BgpMd5Password(longest).bytes(), 80u);
  EXPECT_EQ(decoded<BgpMd5Password>(encoded(longest)), BgpMd5Password(longest));
  // The text of a plain string is also the text of a password, so the parser has to apply the
  // limit itself.
  EXPECT_EQ(Kiv::strepToValue<BgpMd5Password>(valueToStrep(longest)), BgpMd5Password(longest));

  String const tooLong = std::string(81, 'p');
  auto const message = "BgpMd5Password::bytes > 80 not allowed";
  EXPECT_EQ(refusal([&] { BgpMd5Password{tooLong}; }), message);
  EXPECT_EQ(refusal([&] { decoded<BgpMd5Password>(encoded(tooLong)); }), message);
  EXPECT_EQ(refusal([&] { Kiv::strepToValue<BgpMd5Password>(valueToStrep(tooLong)); }), message);
  auto const& type = BgpMd5Password::_kivType;
  // The descriptor's own parser is a separate way in from strepToValue and has to give the same
  // message.
  EXPECT_EQ(refusal([&] { type.fromText(&type, valueToStrep(tooLong), false); }), message);
}

// Each value here was made past the checks of its constructors. What its decoder would refuse, its own check
// refuses with the same message, and so does a record that holds it.
TEST(ValuesMadePastTheirChecks, AreRefusedByTheirCheckAsByTheirDecoder) {
  // With a mask of 8 bits only the first octet may be set, so the final 1 makes this prefix
  // invalid.
  IpGenPrefix const forged = forgedPrefix("10.0.0.1/8");
  BgpMd5Password password;
  // Assigning through the String base gets round the length check of the password type.
  static_cast<String&>(password) = std::string(81, 'p');
  // Returns the message of the value's own check and that of decoding its encoding. An empty
  // string means that nothing was refused.
  auto const checkAndDecoding = [](auto const& value) {
    using T = std::remove_cvref_t<decltype(value)>;
    return std::pair(refusal([&] { Kiv::checkValue(value); }), refusal([&] { decoded<T>(encoded(value)); }));
  };
  auto const bitsBehind = "the address has bits set behind its mask";
  std::pair<std::string, std::string> const refused[] = {
      checkAndDecoding(forged),
      checkAndDecoding(Network(forged)),
      checkAndDecoding(AggregateAddress(forged)),
      checkAndDecoding(PeerSpecifier(forged)),
  };
  // The three records must pass on the message of their prefix unchanged, without adding a field
  // name as the text parser does.
  for (auto const& [check, decoder] : refused) {
    EXPECT_EQ(check, bitsBehind);
    EXPECT_EQ(decoder, bitsBehind);
  }
  EXPECT_EQ(checkAndDecoding(forgedVrfName(101)),
            std::pair(std::string("VrfName::bytes > VrfName::maxLength not allowed"),
                      std::string("VrfName::bytes > VrfName::maxLength not allowed")));
  EXPECT_EQ(checkAndDecoding(password), std::pair(std::string("BgpMd5Password::bytes > 80 not allowed"),
                                                  std::string("BgpMd5Password::bytes > 80 not allowed")));

  // At their limits they pass, and so do records that no check concerns.
  EXPECT_EQ(checkAndDecoding(forgedVrfName(100)), std::pair(std::string(), std::string()));
  EXPECT_EQ(checkAndDecoding(Network(IpGenPrefix("10.0.0.0/8"))), std::pair(std::string(), std::string()));
  static_assert(!Kiv::SelfChecking<PeerConfigKey> && !Kiv::SelfChecking<MaxRoutesConfig>);
}

TEST(Md5Password, ACharacterStreamShowsTheSameMaskForAll) {
  // A password and an empty one look alike, so the display gives away neither the content nor the
  // length, nor whether one is set.
  EXPECT_EQ(displayed(BgpMd5Password("secret")), displayed(BgpMd5Password()));
  EXPECT_NE(displayed(BgpMd5Password()), "");
}

}  // namespace
