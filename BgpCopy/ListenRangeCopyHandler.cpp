/*
 * Describes the copy handler and its directory to the type system, and defines a factory for each.
 * Descriptor.inc is included once per type and takes its parameters from the KIV_ macros set just
 * before; they are set again without an #undef, so it must clear them itself.
 */
#include <BgpCommon/LoadOrder.h>
#include <BgpCopy/ListenRangeCopyHandler.h>
#include <Scheme/DescribeEntity.h>

namespace Routing::Bgp {

#define KIV_ENTITY Routing::Bgp::ListenRangeCopyHandler
#define KIV_TABLE <BgpCopy/ListenRangeCopyHandler.def>
#define KIV_FACTORY listenRangeCopyHandlerFactory
#include <Scheme/Descriptor.inc>

Kiv::Ptr<ListenRangeCopyHandler> listenRangeCopyHandlerFactory() { return Kiv::allocate<ListenRangeCopyHandler>(); }

#define KIV_ENTITY Routing::Bgp::ListenRangeCopyHandlerDir
#define KIV_TABLE <BgpCopy/ListenRangeCopyHandlerDir.def>
#define KIV_FACTORY listenRangeCopyHandlerDirFactory
#include <Scheme/Descriptor.inc>

Kiv::Ptr<ListenRangeCopyHandlerDir> listenRangeCopyHandlerDirFactory(Kiv::Name name) {
  return Kiv::allocate<ListenRangeCopyHandlerDir>(std::move(name));
}

namespace {

// Nothing here calls this function, so its running depends on BGP_COPY_UNIT.
BGP_COPY_UNIT void registerTypes() { Kiv::registerTypes<ListenRangeCopyHandlerDir, ListenRangeCopyHandler>(); }

}  // namespace

}  // namespace Routing::Bgp
