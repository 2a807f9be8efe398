// Replicates entities, with all below them, between two processes.
//
//   auto link = Connection::overDescriptor(socket);     auto link = Connection::overDescriptor(socket);
//   link->publish(configs);                             link->receive(replica);
//
// Each owner then waits in their own loop until the descriptor is readable, or writable while `wantsWrite()`,
// and calls `poll()`. Nothing blocks: when the peer does not keep up, changes are only marked, and their latest
// values follow later.
//
// A connection is neither authenticated nor encrypted, and carries passwords. Keep it on a trusted socket.
#pragma once

#include <Kiv/Entity.h>
#include <Kiv/NboAttrLog/Out.h>
#include <Kiv/NboAttrLog/Transport.h>

#include <functional>

#pragma GCC visibility push(default)
namespace Kiv::NboAttrLog {

/// Whether a replica may be changed. Both ends give it, and each enforces its own.
enum class Access {
  /// A local change to the replica raises `ReadOnlyException`, and is stored but not sent. A `newName(...)`, which
  /// tells nobody, is stored and raises nothing.
  ///
  /// A child that the replica makes itself is stored too, but is not on the connection: its own changes raise
  /// nothing and go nowhere. If it takes the place of a child from the publisher (a single child, or a member made
  /// anew), that one leaves the connection, and the publisher's later changes to it reach neither. When the
  /// publisher announces a child of the same key, live, in a resend or on a new connection, the replica's own child
  /// takes that one's place on the connection and all its values, and its changes raise from then on; a single
  /// child of another key replaces it. A resend or a new connection removes it if the publisher holds no child of
  /// that key, and so does the publisher's removal of a child in its place. Nothing of it is sent or reported.
  readOnly,

  /// The replica's changes travel back. They are safe once the mount is synced, while no resend or
  /// announcement of the entity is under way, and as long as only one end writes an attribute at a time.
  writable,
};

struct ConnectionOptions {
  String peerName = "peer";  ///< For error messages.
  bool external = false;     ///< See `Demuxer::usesExternalConnection`.
};

class Connection final : public PtrInterface {
 public:
  using TransactToken = NboAttrLog::TransactToken;

  /// `context` tells which record or entity the error is about.
  using ErrorHandler = std::function<void(std::exception const& error, std::string const& context)>;
  using EntityHandler = std::function<void(Ptr<Entity> const& replica)>;

  /// Takes over the descriptor, and closes it with the connection.
  static Ptr<Connection> overDescriptor(int descriptor, ConnectionOptions const& options = {});

  Connection(std::unique_ptr<Transport> transport, ConnectionOptions const& options);
  ~Connection() override;

  /// Announces the entity, sends all of it and from then on every change. The connection keeps it alive.
  void publish(Ptr<Entity> const& entity, Access access = Access::readOnly);

  /// Makes `replica` follow the entity of the same type and constructor arguments that the peer publishes.
  /// What it held before is brought up to date in place. Call it before the `poll` that may announce it.
  void receive(Ptr<Entity> const& replica, Access access = Access::readOnly);

  /// Accepts whatever else the peer publishes. `handler` gets each new replica while it is still empty.
  void receiveAny(EntityHandler handler, Access access = Access::readOnly);

  /// A record that fails is reported here, and the next one is read. Without a handler, `poll` finishes its
  /// round and then throws the first error.
  void errorHandlerIs(ErrorHandler handler) { errorHandler_ = std::move(handler); }

  /// One bounded round: applies what has arrived, writes what is owed, and sends. Returns whether any byte
  /// moved. Called from a hook that it has itself triggered, it does nothing.
  bool poll();

  /// Whether `poll` has something to send.
  bool wantsWrite() const;

  /// Whether the first full transfer of a published or received entity is complete at this end.
  bool isSynced(Ptr<Entity const> const& entity) const;

  /// False after `close`, broken framing or the loss of the peer. The replicas stay as they are.
  bool isOpen() const { return bool(transport_); }

  /// Frees the adapters and drops what was not sent yet.
  void close();

  Ptr<Out> const& out() const { return out_; }

 private:
  struct Mount {
    Ptr<Entity> root;
    Access access;
  };

  bool readAndApply();
  std::size_t applyFrames(std::span<char> bytes);
  void applyFrame(std::span<char> frame);
  void applyOrphan();
  void sendSyncedMounts();
  bool flush();
  void reportRecord(MsgHeader const& header);
  void report(std::string const& context);
  void requireOpen() const;

  std::unique_ptr<Transport> transport_;
  Ptr<In> in_;
  Ptr<Out> out_;
  std::unique_ptr<Demuxer> demuxer_;
  std::vector<char> input_;
  std::size_t inputBytes_ = 0;

  std::vector<Ptr<Entity>> published_;
  std::vector<Ptr<Entity>> syncing_;  ///< Those of `published_` whose first transfer is not complete.
  std::vector<Mount> received_;
  EntityHandler entityHandler_;
  Access entityHandlerAccess_ = Access::readOnly;

  ErrorHandler errorHandler_;
  FirstError unhandled_;
  bool polling_ = false;
  bool peerStoppedReading_ = false;
};

}  // namespace Kiv::NboAttrLog
#pragma GCC visibility pop
