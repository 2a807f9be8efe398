// Copies a VRF's configuration for a configuration session, merging its listen ranges member by member so that the
// dynamic peers of an unchanged prefix are left alone.
//
//   auto handler = Routing::Bgp::listenRangeCopyHandlerFactory();
//   handler->initialize();
//   bool changed = handler->handleEntity(Kiv::allocate<Cli::Session::EntityCopy>(), running, session, "/bgp");
//
// It traces on facility "Bgp" at level 8; see <Kiv/Trace.h>.
#pragma once

#include <Cli/EntityCopyHandler.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

class ListenRangeCopyHandler : public Cli::Session::EntityCopyGlobalSessionHandler {
 public:
  /// Makes the filter that keeps the copier away from `listenRange`. Call it before the first copy.
  void initialize();

  /// Makes the `Config` `dest` equal to `src`, but for the `prefix` field of a specifier, and returns whether that
  /// changed more than the AS number. Raises "null ValidPtr", before any change, without a copier or two `Config`s.
  /// Nothing is rolled back when a hook throws.
  bool handleEntity(Kiv::Ptr<Cli::Session::EntityCopy> const& ec, Kiv::Ptr<Kiv::Entity> const& dest,
                    Kiv::Ptr<Kiv::Entity const> const& src, Kiv::String path) override;

#define KIV_ENTITY ListenRangeCopyHandler
#define KIV_BASE Cli::Session::EntityCopyGlobalSessionHandler
#define KIV_TABLE <BgpCopy/ListenRangeCopyHandler.def>
#include <Scheme/Members.inc>
};

Kiv::Ptr<ListenRangeCopyHandler> listenRangeCopyHandlerFactory();

/// Holds the handler, which it makes without initialising it.
class ListenRangeCopyHandlerDir : public Kiv::NamedEntity {
 public:
  explicit ListenRangeCopyHandlerDir(Kiv::Name name) : NamedEntity(std::move(name)) {}

#define KIV_ENTITY ListenRangeCopyHandlerDir
#define KIV_BASE Kiv::Entity
#define KIV_TABLE <BgpCopy/ListenRangeCopyHandlerDir.def>
#include <Scheme/Members.inc>
};

Kiv::Ptr<ListenRangeCopyHandlerDir> listenRangeCopyHandlerDirFactory(Kiv::Name name);

}  // namespace Routing::Bgp
#pragma GCC visibility pop
