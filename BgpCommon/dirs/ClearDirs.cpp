/*
 * Describes the clear request and response directories to the type system, each from its table,
 * and defines the factories that the descriptions name.
 */
#include <BgpCommon/dirs/ClearDirs.h>
#include <Scheme/DescribeEntity.h>

namespace Routing::Bgp {

// The macros are the parameters of the include below them. They are set afresh for each class, so
// a class needs its own complete set ahead of its own include.
#define KIV_ENTITY Routing::Bgp::ClearRequestDir
#define KIV_TABLE <BgpCommon/dirs/ClearRequestDir.def>
#define KIV_FACTORY clearRequestDirFactory
#include <Scheme/Descriptor.inc>

Kiv::Ptr<ClearRequestDir> clearRequestDirFactory(Kiv::Name name) {
  return Kiv::allocate<ClearRequestDir>(std::move(name));
}

#define KIV_ENTITY Routing::Bgp::VrfClearRequestDir
#define KIV_TABLE <BgpCommon/dirs/VrfClearRequestDir.def>
#define KIV_FACTORY vrfClearRequestDirFactory
#include <Scheme/Descriptor.inc>

Kiv::Ptr<VrfClearRequestDir> vrfClearRequestDirFactory(Kiv::Name name) {
  return Kiv::allocate<VrfClearRequestDir>(std::move(name));
}

#define KIV_ENTITY Routing::Bgp::ClearResponseDir
#define KIV_TABLE <BgpCommon/dirs/ClearResponseDir.def>
#define KIV_FACTORY clearResponseDirFactory
#include <Scheme/Descriptor.inc>

Kiv::Ptr<ClearResponseDir> clearResponseDirFactory(Kiv::Name name) {
  return Kiv::allocate<ClearResponseDir>(std::move(name));
}

}  // namespace Routing::Bgp
