/*
 * Defines out of line the adapters that Streams.h declares, one for each streamed class.
 */
#include <BgpCommon/dirs/Streams.h>

namespace Routing::Bgp {

KIV_DEFINE_STREAM(VrfConfigDir);
KIV_DEFINE_STREAM(ClearRequestDir);
KIV_DEFINE_STREAM(VrfClearRequestDir);
KIV_DEFINE_STREAM(ClearResponseDir);
KIV_DEFINE_STREAM(TtlSecurityConfigBacklog);

}  // namespace Routing::Bgp
