/*
 * Deletes an object once its last handle has gone.
 */
#include <Kiv/Ptr.h>

namespace Kiv {

bool VFPtrInterface::enableThreadSafePointers = false;

constinit AllocTrackTypeInfo PtrInterface::kivAllocTrackTypeInfo_;

void PtrInterface::maybeDelete() const {
  // Handles taken and dropped during destruction then cannot delete it twice.
  pinnedIs(true);
  kivAllocTrackTypeInfo().trackDeallocation();
  delete this;
}

}  // namespace Kiv
