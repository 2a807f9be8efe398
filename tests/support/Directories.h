// The clear directories on a wire. They are the smallest entities with a collection of values and with one of
// children, so the tests of the attribute log and of the stream engine run on them.
#pragma once

#include <BgpCommon/dirs/Streams.h>
#include <support/Wire.h>

#include <set>

namespace Support {

using Lines = std::vector<std::string>;
using Keys = std::set<std::string>;

/// The id of the one collection that each of the directories has.
inline constexpr Kiv::AttributeId membersId = 258;

/// What has been sent since the last call, one line per record: "+key" and "-key" for a member; "begin", "abort"
/// and "end" for a marker; "orphan"; "resyncing" and "synced".
Lines told(Wire& wire);

/// In the collection's own order.
template <class Map>
Lines keysInOrder(Map const& collection) {
  Lines keys;
  for (auto const& [key, value] : collection) keys.push_back(key.stdString());
  return keys;
}

template <class Map>
Keys keysOf(Map const& collection) {
  Lines const keys = keysInOrder(collection);
  return {keys.begin(), keys.end()};
}

inline Routing::Bgp::PeerClearRequest clearRequestFor(Kiv::String const& peer) {
  using namespace Routing::Bgp;
  return {PeerConfigKey::fromText(peer), false, true, peerClearSoftOut, false, true, false};
}

/// The message of the `Error` that `action` raises; "nothing raised" if it returns.
template <class Error>
std::string raised(auto action) {
  try {
    action();
  } catch (Error const& error) {
    return error.what();
  }
  return "nothing raised";
}

/// An empty directory whose first transfer is over. The test plays the receiver, and may write back.
template <class Dir>
struct Published {
  Published() {
    wire.end->publish(dir, Access::writable);
    wire.sent();
    adapter = wire.adapter(dir);
    id = wire.idOf(dir);
  }

  Kiv::Ptr<Dir> dir = Kiv::allocate<Dir>("dir");
  Wire wire;
  Kiv::Ptr<typename Dir::KivNboAttrLogSa> adapter;
  Kiv::EntityId id;
};

/// An empty, writable replica. The test plays the publisher.
template <class Dir>
struct Received {
  void marker(Marker type) { wire.deliverMarker(id, membersId, type); }

  /// `content` is a value, or the id of a child.
  void set(Kiv::String const& key, auto const& content) { wire.deliver({id, membersId}, encoded(key, content)); }
  void remove(Kiv::String const& key) { wire.deliver({id, -membersId}, encoded(key)); }

  Kiv::Ptr<Dir> dir = Kiv::allocate<Dir>("dir");
  Wire wire;
  Kiv::EntityId id = wire.mount(dir);
  Kiv::Ptr<typename Dir::KivNboAttrLogSa> adapter = wire.adapter(dir);
};

}  // namespace Support
