/*
 * Carries out generic operations on an object by finding the attribute's row and calling the
 * function pointers stored there. `attributeOp` tries a whole-value operation first, then a
 * setter, then the making of a child or a function call, and leaves the rest to the collection or
 * single-value helper. Those helpers throw for an operation that the row's kind does not support.
 * `newIterator` pairs a heap-allocated cursor with the `iteration` table, through which the caller
 * walks and finally deletes it.
 */
#include <Scheme/Reflection.h>

namespace Kiv::Scheme {

namespace {

using GenericIfImpl::throwOpNotSupportedException;
using GenericIfImpl::wrap;

/// The table's row for an attribute that the type itself serves.
Row const* ownRow(Table const& table, KivAttr const& attr) {
  Row const* const row = table.row(attr.id);
  // Inherited and unlisted rows count as absent, so `attributeOp` reports them as not handled and
  // `newIterator` gives null.
  return row && row->listed && !row->inherited ? row : nullptr;
}

/// The default value, or no child, for a missing member.
Generic wrapMember(Row const& row, Member const* member, bool flag) {
  KivType const& type = *row.attr.valueType;
  if (row.kind == Kind::children) return type.fromPointer(&type, member, flag);
  return wrap(type, member ? row.members->value(*member) : nullptr);
}

Generic callWith(Row const& row, void* object, void const* args, bool flag) {
  static GenericArgs const none;
  // Without arguments the shared empty list is unwrapped instead, so the row's argument list is
  // still consulted. `raw` must outlive the call, which reads its pointers.
  auto const raw =
      GenericIfImpl::unwrapArgs(row.attr.args, args ? *static_cast<GenericArgs const*>(args) : none, row.attr.name);
  return row.call(object, raw.data(), flag);
}

Generic operateOnWholeValue(KivType const& type, void const* value, AttributeOp const& op, void const* other) {
  if (type.isObject()) throwOpNotSupportedException(op);
  ValueOps const& ops = *type.valueOps;
  // The default is whatever a `Value` built from the type alone holds.
  if (op.kind == AttributeOp::isDefault) return generic(ops.equal(value, Value(type).raw()));
  if (op.kind == AttributeOp::equals) return generic(ops.equal(value, other));
  // A type without an order falls through to the exception.
  if (op.kind == AttributeOp::less && ops.less) return generic(ops.less(value, other));
  throwOpNotSupportedException(op);
}

Generic operateOnCollection(Row const& row, void* object, bool flag, AttributeOp const& op, void const* key) {
  Collection const& collection = row.collection(object);
  switch (op.kind) {
    case AttributeOp::get: return wrapMember(row, collection.find(*row.members, key), flag);
    case AttributeOp::has: return generic(collection.find(*row.members, key) != nullptr);
    case AttributeOp::count: return generic(collection.size());
    case AttributeOp::stamp: return generic(collection.stamp());
    case AttributeOp::remove: {
      // The `Ptr` keeps the member alive past its removal, so that it can still be returned. For a
      // missing key it is null, and the result is the default value or no child.
      Ptr<Member> const removed = collection.find(*row.members, key);
      row.remove(object, key);
      return wrapMember(row, removed.get(), flag);
    }
  }
  throwOpNotSupportedException(op);
}

Generic operateOnSingle(Row const& row, void* object, bool flag, AttributeOp const& op) {
  // Of the single attributes, just a child can be removed; anything else supports `get` alone
  // here.
  bool const removesChild = op.kind == AttributeOp::remove && row.kind == Kind::child;
  if (op.kind != AttributeOp::get && !removesChild) throwOpNotSupportedException(op);
  if (row.kind == Kind::computed) return row.call(object, nullptr, flag);
  // Read before the removal, since the result is the child that was there.
  Generic value = wrap(*row.attr.valueType, row.field(object), flag);
  if (removesChild) row.remove(object, nullptr);
  return value;
}

struct IteratorState {
  Row const& row;
  Cursor cursor;
};

IteratorState& stateOf(GenericIterator const& it) { return *static_cast<IteratorState*>(it.state); }

IteratorState& atMember(GenericIterator const& it) {
  // Reading an object or a key at the end raises an exception instead of using an empty cursor.
  if (!stateOf(it).cursor) throwRangeException("the iterator is at its end");
  return stateOf(it);
}

// The functions share the `IteratorState` made by `newIterator`; `iterDel` frees it, so no other
// entry may be used after that.
constexpr IteratorVTable iteration = {
    .iterObj =
        [](GenericIterator const& it) {
          return wrapMember(atMember(it).row, stateOf(it).cursor.member(), it.flag);
        },
    .iterKey =
        [](GenericIterator const& it) { return wrap(*stateOf(it).row.attr.keyType, atMember(it).cursor.rawKey()); },
    .iterNonnull = [](GenericIterator const& it) { return bool(stateOf(it).cursor); },
    .iterInc = [](GenericIterator const& it) { stateOf(it).cursor.advance(); },
    .iterDel = [](GenericIterator const& it) { delete static_cast<IteratorState*>(it.state); },
};

}  // namespace

Generic attributeOp(Table const& table, void* object, bool flag, AttributeOp const& op, void* key, void* value,
                    bool* notHandled) {
  // For `equals` and `less` on a whole value, the other operand arrives in `key`.
  if (!op.attr) return operateOnWholeValue(*table.type, object, op, key);
  Row const* const row = ownRow(table, *op.attr);
  if (!row) {
    *notHandled = true;
    // A completed `set` also returns null, so `notHandled` is what tells the two apart. It is not
    // reset on other paths, so the caller must clear it first.
    return nullptr;
  }
  // Comes before the tests of kind, so that a computed property with a setter can be set, although
  // it is read through `call`.
  if (op.kind == AttributeOp::set && row->set) {
    row->set(object, key, value);
    return nullptr;
  }
  // Setting a child means making it: `value` holds the argument list for the maker, and the new
  // child is the result.
  if (op.kind == AttributeOp::set && row->holdsChildren()) return callWith(*row, object, value, flag);
  if (row->kind == Kind::function) {
    if (op.kind != AttributeOp::call) throwOpNotSupportedException(op);
    return callWith(*row, object, value, flag);
  }
  return row->isCollection() ? operateOnCollection(*row, object, flag, op, key)
                             : operateOnSingle(*row, object, flag, op);
}

void* newIterator(Table const& table, void* object, KivAttr const* attr, void const* key,
                  IteratorVTable const** operations) {
  Row const* const row = ownRow(table, *attr);
  // Returns before `operations` is written, so a null result leaves the caller's pointer as it
  // was.
  if (!row || !row->isCollection()) return nullptr;
  *operations = &iteration;
  Collection const& collection = row->collection(object);
  if (!key) return new IteratorState{*row, collection.first(*row->members)};
  // `find` makes sure that the key is present before the walk starts from it. A missing key gives
  // an empty cursor, which reads as the end.
  return new IteratorState{*row,
                           collection.find(*row->members, key) ? collection.from(*row->members, key) : Cursor()};
}

}  // namespace Kiv::Scheme
