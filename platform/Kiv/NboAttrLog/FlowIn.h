// The transfers of several records that an entity is receiving: the resend of a collection, from its begin
// marker to its end or abort, and a string, from its first chunk to its last. A sender pauses at most one of each
// kind, and may change a string while a collection's walk is paused, so the two overlap but neither ends the other.
#pragma once

#include <Kiv/NboAttrLog/In.h>

#include <memory>
#include <optional>

#pragma GCC visibility push(default)
namespace Kiv::NboAttrLog {

class FlowIn {
 public:
  /// Whether a transfer of the attribute is under way.
  bool isBoundTo(AttributeId id) const { return id != 0 && (id == collection_ || id == string_); }

  /// A resend that is under way stays, unless `replacing` says that it only stood in for this one.
  void begin(AttributeId id, bool replacing = false) {
    if (collection_ == 0 || replacing) collection_ = id;
  }

  /// The attribute whose resend is under way, or 0.
  AttributeId collection() const { return collection_; }

  /// A transfer of another attribute stays.
  void end(AttributeId id) {
    if (collection_ == id) collection_ = 0;
    if (string_ == id) {
      string_ = 0;
      partial_.reset();
    }
  }

  /// Reads a chunk of the string `id`, and gives the string once it is complete, which ends its transfer alone.
  /// A first chunk starts afresh. One that does not continue its string raises `AttrLogRecordException`,
  /// and what had arrived is dropped.
  std::optional<String> readChunk(AttributeId id, In& in);

 private:
  AttributeId collection_ = 0;
  AttributeId string_ = 0;  ///< Set exactly while there is a partial string.
  std::unique_ptr<std::string> partial_;
};

}  // namespace Kiv::NboAttrLog
#pragma GCC visibility pop
