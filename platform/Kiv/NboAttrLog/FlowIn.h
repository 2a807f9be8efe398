// The one transfer of several records that an entity is receiving: the resend of a collection, from its begin
// marker to its end or abort, or a string, from its first chunk to its last.
#pragma once

#include <Kiv/NboAttrLog/In.h>

#include <memory>
#include <optional>

#pragma GCC visibility push(default)
namespace Kiv::NboAttrLog {

class FlowIn {
 public:
  /// The attribute that it is bound to; 0 for none.
  AttributeId aid() const { return aid_; }

  /// A transfer that is under way stays.
  void begin(AttributeId id) {
    if (aid_ == 0) aid_ = id;
  }

  /// A transfer of another attribute stays.
  void end(AttributeId id) {
    if (aid_ == id) *this = {};
  }

  /// Reads a chunk of the string `id`, and gives the string once it is complete, which ends the transfer.
  /// A first chunk starts afresh. One that does not continue its string raises `AttrLogRecordException`,
  /// and what had arrived is dropped.
  std::optional<String> readChunk(AttributeId id, In& in);

 private:
  AttributeId aid_ = 0;
  std::unique_ptr<std::string> partial_;
};

}  // namespace Kiv::NboAttrLog
#pragma GCC visibility pop
