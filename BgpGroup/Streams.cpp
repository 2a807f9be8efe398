/*
 * Defines the stream adapters of the peer groups and their directories.
 */
#include <BgpGroup/Streams.h>

namespace BgpGroup {

KIV_DEFINE_STREAM(Config);
KIV_DEFINE_STREAM(Status);
KIV_DEFINE_STREAM(ConfigDir);
KIV_DEFINE_STREAM(StatusDir);

}  // namespace BgpGroup
