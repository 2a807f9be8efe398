// The descriptors of the platform's types that have no source file of their own, and the registration of all.
#include <Acl/AclType.h>
#include <Cli/EntityCopyHandler.h>
#include <Evpn/EncapType.h>
#include <Group/Group.h>
#include <Ip/TristateBool.h>
#include <Kiv/DescribeEnum.h>
#include <L3/VrfName.h>
#include <Routing/AfiSafi.h>
#include <Routing/EncapType.h>
#include <Routing/RoutePreference.h>
#include <Routing/RouteProto.h>
#include <Wirl/AutonomousSystem.h>
#include <Wirl/IntfId.h>
#include <Wirl/IpGenPrefix.h>

namespace Acl {
KIV_DEFINE_ENUM(Acl, AclType);
}

namespace Evpn {
KIV_DEFINE_ENUM(Evpn, EncapType);
}

namespace Ip {
KIV_DEFINE_ENUM(Ip, TristateBool);
}

namespace L3 {
// `typeOf` yields only an address here, that of `Builtin<String>`'s descriptor, so this can be a
// constant initialiser although that descriptor is defined elsewhere.
constinit Kiv::KivType const VrfName::_kivType =
    Kiv::describeValue<VrfName>("L3::VrfName", Kiv::typeOf<Kiv::String>());
}

namespace Routing {
KIV_DEFINE_ENUM(Routing, RouteProto);
constinit Kiv::KivType const RoutePreference::_kivType =
    Kiv::describeValue<RoutePreference>("Routing::RoutePreference");
}  // namespace Routing

namespace Routing::Bgp {
KIV_DEFINE_ENUM(Routing::Bgp, EncapType);
}

namespace Wirl {
constinit Kiv::KivType const AutonomousSystem::_kivType =
    Kiv::describeValue<AutonomousSystem>("Wirl::AutonomousSystem");
}

namespace {

// Runs when the program or library is loaded, without a call from anyone. The registry is created
// by the first `typeNodeIs`, and the `constinit` descriptors above are ready before any code runs,
// so no order among initialisers is needed for them.
[[gnu::constructor]] void registerPlatform() {
  using namespace Kiv;
  // The order of these lists is the order in which `typeNodes` returns the types.
  registerTypes<bool, U8, U32, S32, U64, float, double, String, Name, PtrInterface, Entity>();
  registerTypes<Wirl::AutonomousSystem, Wirl::IpAddr, Wirl::Ip6Addr, Wirl::IpGenPrefix, Wirl::IpGenAddrWithMask,
                Wirl::IntfId>();
  // An enum cannot hold a `_kivType` member, so for one `typeOf` calls `kivTypeOf`, found through
  // the enum's own namespace.
  registerTypes<Routing::RouteProto, Routing::RoutePreference, Routing::Bgp::AfiSafi, Routing::Bgp::EncapType,
                L3::VrfName, Acl::AclType, Ip::TristateBool, Evpn::EncapType>();
  registerTypes<Group::GroupOrigin, Group::GroupType, Group::GroupKey, Group::Config, Group::Status,
                Qor::PathTrie>();

  using namespace Cli::Session;
  // The plain names resolve through the using directives; this `Status` is not the `Group::Status`
  // registered above.
  registerTypes<AttributeFilter, EntityCopy, Status, EntityCopyCustomHandlerTable, PostCopyAttribute,
                PostAttributeCopyMetadata, PtrTarget, EntityCopyHandler, EntityCopyGlobalSessionHandler>();
}

}  // namespace
