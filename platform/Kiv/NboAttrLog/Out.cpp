#include <Kiv/NboAttrLog/Out.h>

#include <algorithm>

namespace Kiv::NboAttrLog {

namespace {
constexpr std::size_t chunkBytes = 32000;
static_assert(chunkBytes + Out::recordRoom <= Out::flowOutRoom);
}  // namespace

void Out::markSent(std::size_t bytes) {
  sent_ += bytes;
  if (sent_ == committed_) sent_ = committed_ = end_ = 0;
}

void Out::makeSpace(std::size_t bytes) {
  if (end_ - committed_ + bytes > frameLengthBytes + maxFrameBytes) refuseRecord();
  if (sent_ != 0) std::memmove(buffer_.data(), buffer_.data() + sent_, end_ - sent_);
  committed_ -= sent_;
  end_ -= sent_;
  sent_ = 0;
  // With half of it free, moving the unsent bytes costs a constant per byte written.
  buffer_.resize(std::max({buffer_.size(), 2 * (end_ + bytes), recordRoom}));
}

void Out::refuseRecord() {
  bool const started = end_ - committed_ >= frameLengthBytes + headerBytes;
  if (!started) throwInternalException("a record has no header");
  MsgHeader const header = In({&buffer_[committed_ + frameLengthBytes], headerBytes}).nextHeader();
  end_ = committed_;
  throw AttrLogRecordException("a record of attribute " + std::to_string(header.attributeId) + " exceeds " +
                               std::to_string(maxFrameBytes) + " bytes");
}

Out& operator<<(Out& out, TypeId type) {
  return out.put(U8(PayloadSection::typeId)).put(U32(type.name.size())).putBytes(type.name);
}

Out& operator<<(Out& out, ChunkIterator& rest) {
  std::string_view const bytes = rest.text.view().substr(rest.offset, chunkBytes);
  out << U32(rest.offset);
  rest.offset += bytes.size();
  return (out << rest.finished() << U32(bytes.size())).putBytes(bytes);
}

}  // namespace Kiv::NboAttrLog
