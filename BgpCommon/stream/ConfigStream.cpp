/*
 * Defines the adapters for streaming listen ranges and the VRF configuration.
 */
#include <BgpCommon/stream/ConfigStream.h>

namespace Routing::Bgp {

KIV_DEFINE_STREAM(ListenRange);
KIV_DEFINE_STREAM(Config);

}  // namespace Routing::Bgp
