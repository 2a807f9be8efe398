#include <Kiv/NboAttrLog/FlowOut.h>

namespace Kiv::NboAttrLog {

void FlowOut::abortTransfer(AttributeId id) {
  auto const rest = valueIter.dequeue(id);
  if (bookmark.dequeue(id) || (rest && rest->started())) pendingAbortIs(id);
}

}  // namespace Kiv::NboAttrLog
