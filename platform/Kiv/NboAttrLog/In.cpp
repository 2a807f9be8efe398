#include <Kiv/NboAttrLog/In.h>

namespace Kiv::NboAttrLog {

void In::throwTruncated() { throw AttrLogRecordException("the record is truncated"); }

}  // namespace Kiv::NboAttrLog
