/*
 * Defines the adapter for streaming one neighbor or peer group.
 */
#include <BgpCommon/stream/PeerConfigStream.h>

namespace Routing::Bgp {

KIV_DEFINE_STREAM(PeerConfig);

}  // namespace Routing::Bgp
