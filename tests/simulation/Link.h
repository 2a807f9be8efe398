// The connection over which one site follows another, and all that can go wrong with it.
#pragma once

#include <Kiv/NboAttrLog/Demuxer.h>
#include <Kiv/NboAttrLog/MemoryPair.h>
#include <simulation/Site.h>

#include <optional>

namespace Simulation {

class Link {
 public:
  using Access = Kiv::NboAttrLog::Access;

  /// Starts disconnected.
  Link(Run& run, Site& publisher, Site& receiver, Access access);

  // What may happen at any time, each at a random end. They do nothing while there is no connection.
  void poll();
  void limitRoom();
  void limitReads();
  void limitEntityIds();
  void toggleDeferral();

  /// One pass that has room for only a few records.
  void trickle();

  // What leads to a resend, and so must not happen while a replica writes.
  void toggleOutput();
  void republish();
  void cut();
  void reconnect();

  /// Ends every fault, and connects if need be.
  void heal();

  /// Polls both ends. Returns whether any byte moved.
  bool exchange();

  /// Fails the run unless the receiver equals the publisher and neither owes anything.
  void verify() const;

  /// Has `verify` check that a child which is replaced from now on arrives as a new entity. Its values alone would
  /// hardly tell, since a new child is sent whole.
  void noteIdentities();

  /// Has `verify` check, or not, that the receiver sends nothing from now on.
  void receiverIsSilentIs(bool silent);

 private:
  using Connection = Kiv::NboAttrLog::Connection;

  /// Null without a connection, or if the end that was drawn is closed.
  Connection* randomEnd();
  Ptr<Kiv::StreamAdapter> randomAdapter(Connection const& end);
  Site& siteOf(Connection const& end) const { return &end == pair_->a.get() ? publisher_ : receiver_; }
  std::string nameOf(Connection const& end) const;
  void roomIs(Connection& end, std::optional<std::size_t> bytes);

  Run& run_;
  Site& publisher_;
  Site& receiver_;
  Access access_;
  std::optional<Kiv::NboAttrLog::MemoryPair> pair_;
  std::vector<Ptr<Kiv::StreamAdapter>> withoutOutput_;
  std::vector<std::pair<Ptr<Kiv::StreamAdapter>, Kiv::EntityId>> identities_;
  std::optional<Kiv::U64> silentAt_;  ///< How many bytes the receiver had written when it fell silent.
};

}  // namespace Simulation
