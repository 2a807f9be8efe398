// The sequence numbers in use in one TTL-security access list. Peers take them from the bottom and listen ranges
// from the top, so that a peer's own rule matches first.
//
//   auto numbers = Kiv::allocate<TtlSecAclSeqNum>(Acl::AclType::ip);
#pragma once

#include <BgpCommon/values/TtlSecurity.h>
#include <Scheme/Entity.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

/// Not an entity: it has no reactors and is not streamed. The counters wrap, and keeping them apart and inside
/// `TtlSecAclSeqNumLimit` is up to the caller.
class TtlSecAclSeqNum : public Kiv::PtrInterface {
 public:
  explicit TtlSecAclSeqNum(Acl::AclType aclType) : aclType_(aclType) {}

  /// Both return the new value.
  U32 nextSeqForPeerInc(U32 n) { return nextSeqForPeer_ += n; }
  U32 nextSeqForListenRangeDec(U32 n) { return nextSeqForListenRange_ -= n; }

#define KIV_ENTITY TtlSecAclSeqNum
#define KIV_BASE Kiv::PtrInterface
#define KIV_TABLE <BgpCommon/dirs/TtlSecAclSeqNum.def>
#define KIV_HOOK(Name) Kiv::Scheme::Silent()
#include <Scheme/Accessors.inc>
};

}  // namespace Routing::Bgp
#pragma GCC visibility pop
