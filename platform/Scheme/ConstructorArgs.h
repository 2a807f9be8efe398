// The constructor arguments of an entity on the attribute log, as its announcement carries them.
#pragma once

#include <Kiv/Value.h>
#include <Scheme/Table.h>

#include <optional>
#include <string>

#pragma GCC visibility push(default)
namespace Kiv::Scheme {

/// Why no announcement may carry a reference to `target`, or nothing if one may. An entity of a type that is, or
/// can hold, an entity made from a reference is refused.
std::string referenceRefusal(PtrInterface const* target);

class ConstructorArgs {
 public:
  /// Reads and checks the arguments of an entity of `table`'s type.
  ConstructorArgs(Table const& table, NboAttrLog::In& in);
  ConstructorArgs(ConstructorArgs const&) = delete;

  static void write(Table const& table, void const* entity, NboAttrLog::Out& out);

  void const* const* raw() const { return raw_; }

  /// Whether `entity` was made from these arguments.
  bool match(void const* entity) const;

 private:
  static constexpr std::size_t most = std::extent_v<decltype(ArgumentNames::list)>;

  std::span<Argument const> arguments_;
  std::optional<Value> values_[most];
  void const* raw_[most] = {};
};

}  // namespace Kiv::Scheme
#pragma GCC visibility pop
