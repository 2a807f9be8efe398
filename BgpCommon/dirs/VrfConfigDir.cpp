/*
 * Describes the root directory to the type system from its table and defines the factory that
 * makes one under a given name.
 */
#include <BgpCommon/dirs/VrfConfigDir.h>
#include <Scheme/DescribeEntity.h>

namespace Routing::Bgp {

#define KIV_ENTITY Routing::Bgp::VrfConfigDir
#define KIV_TABLE <BgpCommon/dirs/VrfConfigDir.def>
#define KIV_FACTORY vrfConfigDirFactory
#include <Scheme/Descriptor.inc>

Kiv::Ptr<VrfConfigDir> vrfConfigDirFactory(Kiv::Name name) { return Kiv::allocate<VrfConfigDir>(std::move(name)); }

}  // namespace Routing::Bgp
