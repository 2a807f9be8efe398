#include <Kiv/NboAttrLog/FlowIn.h>

namespace Kiv::NboAttrLog {

std::optional<String> FlowIn::readChunk(AttributeId id, In& in) {
  std::unique_ptr<std::string> text = std::move(partial_);
  bool const continuable = text && string_ == id;
  string_ = 0;

  Chunk const chunk = in.nextChunk();
  if (chunk.offset != 0 && (!continuable || chunk.offset != text->size())) {
    throw AttrLogRecordException("a chunk does not continue its string");
  }
  if (chunk.offset == 0) {
    if (chunk.last) return String(chunk.bytes);
    text = std::make_unique<std::string>();
  }
  text->append(chunk.bytes);
  if (chunk.last) return String(*text);
  partial_ = std::move(text);
  string_ = id;
  return std::nullopt;
}

}  // namespace Kiv::NboAttrLog
