// What the handler does; ListenRangeCopyHandler.cpp only describes its types.
#include <BgpCommon/instance/Config.h>
#include <BgpCopy/ListenRangeCopyHandler.h>
#include <Kiv/Trace.h>

namespace Routing::Bgp {

namespace {

using Position = Kiv::TraceHandle::Position;

constexpr unsigned traceLevel = 8;

// Tools match on these line numbers, so they are fixed rather than taken from this file.
constexpr Position enteringHandleEntity = {"BgpCopy", 22, "handleEntity"};
constexpr Position deletingRange = {"BgpCopy", 43, "handleEntity"};
constexpr Position deletingPrefix = {"BgpCopy", 51, "handleEntity"};
constexpr Position addingRange = {"BgpCopy", 63, "handleEntity"};
constexpr Position changingSpecifier = {"BgpCopy", 86, "handleEntity"};
constexpr Position enteringInitialize = {"BgpCopy", 98, "initialize"};

Kiv::TraceHandle const& _defaultTraceHandle() {
  static constexpr Kiv::TraceHandle handle("Bgp");
  return handle;
}

template <class... Pieces>
void trace(Position const& position, Pieces const&... pieces) {
  _defaultTraceHandle().trace(traceLevel, position, pieces...);
}

// For handleEntity the line starts "BgpCopy:22:ListenRangeCopyHandler::handleEntity ", followed by
// the handler.
void traceEntry(Position const& position, Kiv::Entity const* handler) {
  trace(position, position.file, ':', position.line, ":ListenRangeCopyHandler::", position.function, ' ', handler,
        ' ');
}

// First step of the merge. A prefix that both sides have stays in place even if its specifier
// differs; copySpecifiers deals with that later.
bool removeWhatSourceLacks(Config& dest, Config const& src) {
  bool changed = false;
  for (auto const& [name, range] : dest.listenRange()) {
    Kiv::Ptr<ListenRange> const original = src.listenRange(name);
    if (!original) {
      trace(deletingRange, "deleting listenRange: ", name);
      // This deletes from the collection being walked, as prefixListDel does below, so both loops
      // rely on iteration that tolerates it.
      dest.listenRangeDel(name);
      changed = true;
      // The whole range is gone, so its prefixes need no deletion of their own.
      continue;
    }
    for (auto const& [prefix, specifier] : range->prefixList()) {
      if (original->prefixListHas(prefix)) continue;
      trace(deletingPrefix, "deleting listenRange prefix:", prefix);
      range->prefixListDel(prefix);
      changed = true;
    }
  }
  return changed;
}

// Second step of the merge. New ranges are created without prefixes, which copySpecifiers fills
// in, so it has to run afterwards.
bool addMissingRanges(Config& dest, Config const& src) {
  bool changed = false;
  for (auto const& [name, original] : src.listenRange()) {
    if (dest.listenRangeHas(name)) continue;
    trace(addingRange, "adding listenRange: ", name);
    dest.listenRangeIs(name);
    changed = true;
  }
  return changed;
}

// The prefix field is not compared, so a specifier that differs only there counts as unchanged and
// is not rewritten.
bool acceptsSamePeers(PeerSpecifier const& a, PeerSpecifier const& b) {
  return a.hasAsn == b.hasAsn && a.asn == b.asn && a.peerFilter == b.peerFilter;
}

// Last step of the merge. It walks the ranges of dest, so one that addMissingRanges had not made
// would be passed over.
bool copySpecifiers(Config& dest, Config const& src) {
  bool changed = false;
  for (auto const& [name, range] : dest.listenRange()) {
    // A hook may have added a range meanwhile.
    Kiv::Ptr<ListenRange> const original = src.listenRange(name);
    if (!original) continue;
    for (auto const& [prefix, wanted] : original->prefixList()) {
      PeerSpecifier const previous = range->prefixList(prefix);
      // The presence test matters: a missing prefix has to be written even if the value read for
      // it happens to match the wanted one.
      if (range->prefixListHas(prefix) && acceptsSamePeers(previous, wanted)) continue;
      trace(changingSpecifier, "Changing peer spec for prefix:", prefix, " prev: ", previous.hasAsn, '/',
            previous.asn, "//", previous.peerFilter, " new: ", wanted.hasAsn, '/', wanted.asn, "//",
            wanted.peerFilter);
      range->prefixListIs(prefix, wanted);
      changed = true;
    }
  }
  return changed;
}

}  // namespace

void ListenRangeCopyHandler::initialize() {
  traceEntry(enteringInitialize, this);
  // handleEntity hands this filter to the copier. Without it the copier would treat listenRange
  // like any other attribute, ahead of the merge.
  filteredAttributeIs()->attributeNameIs("listenRange", true);
}

bool ListenRangeCopyHandler::handleEntity(Kiv::Ptr<Cli::Session::EntityCopy> const& ec,
                                          Kiv::Ptr<Kiv::Entity> const& dest, Kiv::Ptr<Kiv::Entity const> const& src,
                                          Kiv::String path) {
  traceEntry(enteringHandleEntity, this);
  // Hooks run during the copy and may drop the caller's references, so the handler, the copier and
  // both configurations are held here until the end.
  Kiv::Handle const keepAlive(this);
  Kiv::Ptr<Cli::Session::EntityCopy> const copier = ec;
  auto const to = Kiv::dynamicCast<Config>(dest);
  auto const from = Kiv::dynamicCast<Config const>(src);
  if (!copier || !to || !from) Kiv::throwNullValidPtr();

  // Reactors need the AS number before they hear of anything else.
  to->asNumberIs(from->asNumber());
  // The AS number is already equal by now, so a difference in it alone leaves the result false.
  bool changed = copier->doCopyEntityAttrs(to, from, path, filteredAttribute());
  // The steps are joined with |= because || would skip the rest after the first change. Say dest
  // has ranges A and B, and src has A with one more prefix, and C: B is deleted, C is made empty,
  // then the prefixes of A and C are written.
  changed |= removeWhatSourceLacks(*to, *from);
  changed |= addMissingRanges(*to, *from);
  changed |= copySpecifiers(*to, *from);
  return changed;
}

}  // namespace Routing::Bgp
