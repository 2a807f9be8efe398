// The generic interface: any value or entity, reached by the names of its type and attributes.
//
//   Kiv::Generic config = Kiv::newInstance("Routing::Bgp::Config", {Kiv::generic(Kiv::Name("default"))});
//   config->attributeIs("maxPaths", Kiv::generic(8u));
//   Kiv::U32 paths = config->attribute("maxPaths")->as<Kiv::U32>();
//
// Every change goes through the type's own setter, so checks and notifications are those of a direct call.
#pragma once

#include <Kiv/Notifiee.h>
#include <Kiv/Value.h>

#include <boost/container/small_vector.hpp>

#pragma GCC visibility push(default)
namespace Kiv {

/// One reflective operation. `key` and `value` are the raw pointers passed along with it.
struct AttributeOp {
  enum Kind : U32 {
    get = 0,     ///< The value, or the member under `key`.
    set = 1,     ///< Stores `value`; for a child, `value` is the `GenericArgs` of its constructor.
    remove = 2,  ///< Removes and returns the member under `key`, or the child.
    count = 3,
    stamp = 4,  ///< A number that moves with every insertion and removal.
    has = 5,
    call = 8,  ///< `value` is the `GenericArgs`.
    // On a whole value, without `attr`; `key` is the other value.
    isDefault = 9,
    equals = 10,
    less = 11,
  };

  KivAttr const* attr;
  U32 kind;
};

class GenericIterator;

struct IteratorVTable {
  Generic (*iterObj)(GenericIterator const&);
  Generic (*iterKey)(GenericIterator const&);
  bool (*iterNonnull)(GenericIterator const&);
  void (*iterInc)(GenericIterator const&);
  void (*iterDel)(GenericIterator const&);
};

/// A walk over a collection, which may change meanwhile: `for (auto it = o->iterator("x"); it; ++it)`.
class GenericIterator {
 public:
  /// Takes over the state that a descriptor's iterator entry returned.
  GenericIterator(KivAttr const* row, void* cursor, IteratorVTable const* table, bool wrapFlag = false)
      : attr(row), state(cursor), flag(wrapFlag), table_(table) {}
  GenericIterator(GenericIterator const&) = delete;
  GenericIterator& operator=(GenericIterator const&) = delete;
  ~GenericIterator() { table_->iterDel(*this); }

  explicit operator bool() const { return table_->iterNonnull(*this); }
  void operator++() { table_->iterInc(*this); }
  Generic key() const { return table_->iterKey(*this); }
  Generic value() const { return table_->iterObj(*this); }

  KivAttr const* const attr;
  void* const state;
  bool const flag;

 private:
  IteratorVTable const* table_;
};

/// Observes an entity of any type. Override `onAttribute`, or the raw hooks to save the wrapping.
class GenericNotifiee {
 public:
  GenericNotifiee() = default;
  GenericNotifiee(GenericNotifiee const&) = delete;
  GenericNotifiee& operator=(GenericNotifiee const&) = delete;
  virtual ~GenericNotifiee();

  /// Starts to observe the entity and keeps it alive; an empty handle ends that.
  void notifierIs(Ptr<Entity const> const& entity);

  /// `key` is empty unless a member of a collection changed.
  virtual void onAttribute([[maybe_unused]] KivAttr const& attr, [[maybe_unused]] Generic const& key) {}

  virtual void onRawAttribute(AttributeId id) { onRawAttribute(id, nullptr); }
  virtual void onRawAttribute(AttributeId id, void const* key);

 private:
  Ptr<PtrInterface::NotifieeConst> relay_;
  KivType const* type_ = nullptr;
};

/// An attribute, given by its name or, to save the search, by its row in the descriptor.
struct AttrRef {
  AttrRef(char const* attrName) : name(attrName) {}
  AttrRef(std::string_view attrName) : name(attrName) {}
  AttrRef(std::string const& attrName) : name(attrName) {}
  AttrRef(KivAttr const& attr) : row(&attr) {}

  std::string_view name;
  KivAttr const* row = nullptr;
};

/// A copy of a value, or a handle to an object. An attribute name that the type lacks raises
/// `RangeException`, a key or value of another type `TypeException`, and an operation that the attribute
/// does not offer `OpNotSupportedException`. A missing entity is an empty `Generic`.
///
/// A member that holds its own key may be set without a key; a key given with it that differs from the member's
/// own raises `RangeException`.
class GenericIf : public PtrInterface {
 public:
  using AttributeOp = Kiv::AttributeOp;
  using Iterator = GenericIterator;
  using NotifieeConst = GenericNotifiee;

  KIV_TRACK_ALLOCATIONS

  KivType const* type() const { return type_; }
  bool flag() const { return flag_; }

  /// The address of the value or object, if it is a `wanted`.
  void* voidPtrIs(KivType const* wanted) const;

  /// The value, or for an object its `Handle`, if it is a `wanted`.
  void const* raw(KivType const& wanted) const;

  /// The value as `T`, or the object as `Ptr<T>`.
  template <class T>
  T as() const {
    void* const address = voidPtrIs(typeOf<T>());
    if constexpr (isPtr<T>) {
      return static_cast<typename T::element_type*>(address);
    } else {
      return *static_cast<T const*>(address);
    }
  }

  U32 hash() const;
  String strRep() const { return type_->valueOps->text(raw_); }
  bool equals(GenericIf const& other) const;

  /// The value of an attribute, or with `key` a member of a collection.
  Generic attribute(AttrRef name, Generic const& key = {}) const;
  void attributeIs(AttrRef name, Generic const& value) const { attributeIs(name, {}, value); }
  void attributeIs(AttrRef name, Generic const& key, Generic const& value) const;
  Generic attributeDel(AttrRef name, Generic const& key = {}) const;
  bool attributeHas(AttrRef name, Generic const& key) const;
  U32 attributeCount(AttrRef name) const;

  /// The child with these constructor arguments, made if need be.
  Generic childIs(AttrRef name, GenericArgs const& args = {}) const;
  Generic call(AttrRef name, GenericArgs const& args = {}) const;

  /// From the first member, or from the member under `key`; at its end if there is none.
  Iterator iterator(AttrRef name, Generic const& key = {}) const;

  /// Hands an operation to the type, or to the base type that serves the attribute.
  Generic operate(AttributeOp const& op, void const* key = nullptr, void const* value = nullptr) const;

 protected:
  GenericIf(KivType const* type, void* raw, bool flag) : flag_(flag), type_(type), raw_(raw) {}

 private:
  KivAttr const& row(AttrRef name) const;
  void* address() const;

  bool flag_;
  KivType const* type_;
  void* raw_;
};

namespace GenericIfImpl {

/// The generic object around a `T`, which is `Handle` for every object type.
template <class T>
class GenericIfValue final : public GenericIf {
 public:
  GenericIfValue(KivType const* type, T value, bool flag)
      : GenericIf(type, &value_, flag), value_(std::move(value)) {}

 private:
  T value_;
};

/// Wraps a raw value; for an object type, the object behind the `Handle`.
inline Generic wrap(KivType const& type, void const* raw, bool flag = false) {
  if (!type.isObject()) return type.fromPointer(&type, raw, false);
  return type.fromPointer(&type, raw ? static_cast<Handle const*>(raw)->object() : nullptr, flag);
}

/// The raw value inside `value`. Only an object may be missing.
void const* unwrap(Generic const& value, KivType const& type);

using RawArgs = boost::container::small_vector<void const*, 8>;

/// Checks `args` against a descriptor's argument list; `of` names the attribute that takes them, for its errors.
/// The result points into `args`.
RawArgs unwrapArgs(KivArg const* list, GenericArgs const& args, std::string_view of = {});

[[noreturn]] void throwOpNotSupportedException(AttributeOp const& op);

}  // namespace GenericIfImpl

/// Wraps a value or a handle.
template <class T>
Generic generic(T const& value, [[maybe_unused]] bool flag = false) {
  KivType const* const type = typeOf<T>();
  if constexpr (isPtr<T>) {
    return type->fromPointer(type, value.object(), flag);
  } else {
    return type->fromPointer(type, &value, false);
  }
}

/// Makes a value or an entity by the name of its type.
Generic newInstance(std::string_view typeName, GenericArgs const& args = {});

}  // namespace Kiv
#pragma GCC visibility pop
