// The generic interface of every record and entity: a descriptor's entries forward here with its table.
#pragma once

#include <Kiv/GenericIf.h>
#include <Scheme/Table.h>

#pragma GCC visibility push(default)
namespace Kiv::Scheme {

Generic attributeOp(Table const& table, void* object, bool flag, AttributeOp const& op, void* key, void* value,
                    bool* notHandled);

/// Iterator state at the first member, or with `key` at that member or the end. Null, with `operations` left
/// alone, unless the attribute is one of the table's own collections.
void* newIterator(Table const& table, void* object, KivAttr const* attr, void const* key,
                  IteratorVTable const** operations);

/// Forwards the hooks of a reactor class to a generic notifiee, which it does not own.
template <class Reactor>
class Relay final : public Reactor {
 public:
  Relay(Table const& table, GenericNotifiee* target) : table_(table), target_(target) {}

 private:
  void kivOnAttribute(AttributeId id, void const* key) override {
    // A generic notifiee knows attributes only from the descriptor.
    if (!target_ || !table_.row(id)->listed) return;
    key ? target_->onRawAttribute(id, key) : target_->onRawAttribute(id);
  }

  Table const& table_;
  GenericNotifiee* target_;
};

}  // namespace Kiv::Scheme
#pragma GCC visibility pop
