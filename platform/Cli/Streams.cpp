/*
 * Defines the stream adapters that the header declares for the session entities, one per entity
 * type.
 */
#include <Cli/Streams.h>

namespace Cli::Session {

KIV_DEFINE_STREAM(AttributeFilter);
KIV_DEFINE_STREAM(Status);
KIV_DEFINE_STREAM(EntityCopyCustomHandlerTable);
KIV_DEFINE_STREAM(PostCopyAttribute);
KIV_DEFINE_STREAM(EntityCopyHandler);
KIV_DEFINE_STREAM(EntityCopyGlobalSessionHandler);

}  // namespace Cli::Session
