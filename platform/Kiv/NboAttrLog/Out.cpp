#include <Kiv/NboAttrLog/Demuxer.h>
#include <Kiv/NboAttrLog/Out.h>

#include <algorithm>

namespace Kiv::NboAttrLog {

namespace {
constexpr std::size_t chunkBytes = 32000;
static_assert(chunkBytes + Out::recordRoom <= Out::flowOutRoom);
}  // namespace

void Out::markSent(std::size_t bytes) {
  sent_ += bytes;
  bytesSent_ += bytes;
  if (!roomIsFixed_) room_ += Room(bytes);
  if (sent_ == committed_) sent_ = committed_ = end_ = buffer_.data();
}

void Out::makeSpace(std::size_t bytes) {
  std::size_t const waiting = unsent().size();
  auto const started = std::size_t(end_ - committed_);
  if (started + bytes > frameLengthBytes + maxFrameBytes) refuseRecord();
  if (sent_ != buffer_.data()) std::copy(sent_, end_, buffer_.data());
  // With half of it free, moving the unsent bytes costs a constant per byte written.
  buffer_.resize(std::max({buffer_.size(), 2 * (waiting + started + bytes), recordRoom}));
  sent_ = buffer_.data();
  committed_ = sent_ + waiting;
  end_ = committed_ + started;
  limit_ = sent_ + buffer_.size();
}

MsgHeader Out::currentHeader() const {
  if (std::size_t(end_ - committed_) < frameLengthBytes + headerBytes)
    throwInternalException("a record has no header");
  return loadHeader(committed_ + frameLengthBytes);
}

void Out::refuseRecord() {
  MsgHeader const header = currentHeader();
  if (demuxer_) demuxer_->recordRefused();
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
