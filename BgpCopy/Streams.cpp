/*
 * Defines the stream adapters of the copy handler and its directory.
 */
#include <BgpCopy/Streams.h>

namespace Routing::Bgp {

KIV_DEFINE_STREAM(ListenRangeCopyHandler);
KIV_DEFINE_STREAM(ListenRangeCopyHandlerDir);

}  // namespace Routing::Bgp
