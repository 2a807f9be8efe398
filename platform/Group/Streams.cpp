/*
 * Defines the stream adapters of the configured and the effective group.
 */
#include <Group/Streams.h>

namespace Group {

KIV_DEFINE_STREAM(Config);
KIV_DEFINE_STREAM(Status);

}  // namespace Group
