// The fixture of the PeerConfig stream's tests: a neighbor whose first transfer is over, on a connection whose
// other end is the test.
#pragma once

#include <BgpCommon/stream/PeerConfigStream.h>
#include <gmock/gmock.h>
#include <support/Wire.h>

class PublishedPeer : public testing::Test {
 protected:
  using PeerConfig = Routing::Bgp::PeerConfig;
  using Adapter = PeerConfig::KivNboAttrLogSa;
  using Flags = Kiv::Kiv_BitSet;
  using Lines = std::vector<std::string>;

  enum : Kiv::AttributeId {
    asNumber = 259,
    password = 327,
    routeMapIn = 347,
    description = 410,
    weight = 441,
    apSend = 546,
    apSendEvpn = 550,
    peerGroupKey = 652,
  };

  /// With this much room a pass stops after its first record.
  static constexpr std::size_t roomForOne = Kiv::NboAttrLog::Out::flowOutRoom;

  static Kiv::Ptr<PeerConfig> newPeer() {
    return Kiv::allocate<PeerConfig>(Routing::Bgp::PeerConfigKey::fromText("10.0.0.1"));
  }

  explicit PublishedPeer(Kiv::NboAttrLog::ConnectionOptions const& options = {}) : wire(options) {
    wire.end->publish(peer, Support::Access::writable);
    firstTransfer = wire.sent();
    adapter = wire.adapter(peer);
  }

  ~PublishedPeer() override { EXPECT_THAT(wire.errors, testing::IsEmpty()); }

  Support::Record record(Kiv::AttributeId id, std::string const& body) const {
    return {{adapter->entityId(), id}, body};
  }

  /// What goes out when the output has that much room. It is left without any.
  std::vector<Support::Record> sentWith(std::optional<std::size_t> room) {
    wire.roomIs(room);
    auto records = wire.sent();
    wire.roomIs(0);
    return records;
  }
  std::vector<Support::Record> sentSoFar() { return sentWith(0); }
  std::vector<Support::Record> sentInTheEnd() { return sentWith(std::nullopt); }

  /// Runs one pass, and returns where the next is to begin.
  Kiv::AttributeId pass(Kiv::AttributeId start, std::optional<std::size_t> room) {
    wire.roomIs(room);
    Kiv::AttributeId const next = adapter->handleAttrFlowOut(start);
    wire.roomIs(0);
    return next;
  }

  void deliver(Kiv::AttributeId id, std::string const& body) { wire.deliver({wire.idOf(peer), id}, body); }
  void deliver(Kiv::AttributeId id, Support::Marker type) { wire.deliverMarker(wire.idOf(peer), id, type); }

  /// Hands the reader a record to answer rather than to apply.
  void ask(Kiv::AttributeId id, std::string body) {
    adapter->handleAttrDeserialization(id, {}, unsigned(body.size()), Kiv::allocate<Kiv::NboAttrLog::In>(body));
  }

  /// The errors that the connection has reported since the last call.
  Lines errors() { return std::exchange(wire.errors, {}); }

  Support::Wire wire;
  Kiv::Ptr<PeerConfig> peer = newPeer();
  Kiv::Ptr<Adapter> adapter;
  std::vector<Support::Record> firstTransfer;
};
