#include <Kiv/Entity.h>
#include <Kiv/GenericIf.h>

namespace Kiv {

namespace {

KivType const& registeredType(std::string_view name) {
  KivType const* const type = typeNode(name);
  if (!type) throwRangeException("no type is named " + std::string(name));
  return *type;
}

/// The raw value of `type` inside `value`, which `what` of `attr` is.
void const* unwrapFor(KivAttr const& attr, char const* what, Generic const& value, KivType const& type) {
  try {
    return GenericIfImpl::unwrap(value, type);
  } catch (TypeException const& error) {
    throw TypeException(std::string(what) + " of " + attr.name + ": " + error.what());
  }
}

/// Only a collection takes a key, and it needs one.
void const* rawKey(KivAttr const& attr, Generic const& key) {
  if (attr.isCollection()) return unwrapFor(attr, "the key", key, *attr.keyType);
  if (key) throw TypeException(std::string(attr.name) + " takes no key");
  return nullptr;
}

/// A member that holds its own key is stored under it; a key given beside it must be that one.
void checkOwnKey(KivAttr const& attr, Generic const& key, GenericIf const& value) {
  void const* const given = rawKey(attr, key);
  Generic const own = value.attribute(attr.keyField);
  if (!attr.keyType->valueOps->equal(given, own->raw(*attr.keyType))) {
    throw RangeException("the key of " + std::string(attr.name) + " differs from the member's own " +
                         attr.keyField);
  }
}

char const* opName(U32 kind) {
  switch (kind) {
    case AttributeOp::get: return "get";
    case AttributeOp::set: return "set";
    case AttributeOp::remove: return "remove";
    case AttributeOp::count: return "count";
    case AttributeOp::stamp: return "stamp";
    case AttributeOp::has: return "has";
    case AttributeOp::call: return "call";
    case AttributeOp::isDefault: return "isDefault";
    case AttributeOp::equals: return "equals";
    case AttributeOp::less: return "less";
  }
  return nullptr;
}

}  // namespace

void const* GenericIf::raw(KivType const& wanted) const {
  if (!type_->isA(wanted)) throw TypeException(std::string(type_->name) + " is no " + wanted.name);
  return raw_;
}

void* GenericIf::address() const { return type_->isObject() ? static_cast<Handle*>(raw_)->object() : raw_; }

void* GenericIf::voidPtrIs(KivType const* wanted) const {
  raw(*wanted);
  return address();
}

U32 GenericIf::hash() const {
  if (!type_->valueOps->hash) throw UnhashableException(std::string(type_->name) + " has no hash");
  return type_->valueOps->hash(raw_);
}

bool GenericIf::equals(GenericIf const& other) const {
  return type_ == other.type_ && type_->valueOps->equal(raw_, other.raw_);
}

KivAttr const& GenericIf::row(AttrRef name) const {
  if (name.row && type_->isA(*name.row->owner)) return *name.row;
  if (name.row) throw TypeException(std::string(name.row->name) + " is no attribute of " + type_->name);
  KivAttr const* const attr = type_->attr(name.name);
  if (!attr) throwRangeException(std::string(type_->name) + " has no attribute " + std::string(name.name));
  return *attr;
}

Generic GenericIf::operate(AttributeOp const& op, void const* key, void const* value) const {
  for (KivType const* type = type_; type && type->genericIfAttributeOp; type = type->base) {
    bool notHandled = false;
    Generic result = type->genericIfAttributeOp(address(), flag_, op, const_cast<void*>(key),
                                                const_cast<void*>(value), &notHandled);
    if (!notHandled) return result;
  }
  GenericIfImpl::throwOpNotSupportedException(op);
}

Generic GenericIf::attribute(AttrRef name, Generic const& key) const {
  KivAttr const& attr = row(name);
  return operate({&attr, AttributeOp::get}, rawKey(attr, key));
}

void GenericIf::attributeIs(AttrRef name, Generic const& key, Generic const& value) const {
  AttributeOp const op{&row(name), AttributeOp::set};
  if (!op.attr->isSettable() || op.attr->instantiates()) GenericIfImpl::throwOpNotSupportedException(op);
  void const* const raw = unwrapFor(*op.attr, "the value", value, *op.attr->valueType);
  if (!op.attr->keyField) return void(operate(op, rawKey(*op.attr, key), raw));
  if (key) checkOwnKey(*op.attr, key, *value);
  operate(op, nullptr, raw);
}

Generic GenericIf::attributeDel(AttrRef name, Generic const& key) const {
  KivAttr const& attr = row(name);
  return operate({&attr, AttributeOp::remove}, rawKey(attr, key));
}

bool GenericIf::attributeHas(AttrRef name, Generic const& key) const {
  KivAttr const& attr = row(name);
  return operate({&attr, AttributeOp::has}, rawKey(attr, key))->as<bool>();
}

U32 GenericIf::attributeCount(AttrRef name) const { return operate({&row(name), AttributeOp::count})->as<U32>(); }

Generic GenericIf::childIs(AttrRef name, GenericArgs const& args) const {
  AttributeOp const op{&row(name), AttributeOp::set};
  if (!op.attr->instantiates()) GenericIfImpl::throwOpNotSupportedException(op);
  return operate(op, nullptr, &args);
}

Generic GenericIf::call(AttrRef name, GenericArgs const& args) const {
  return operate({&row(name), AttributeOp::call}, nullptr, &args);
}

GenericIterator GenericIf::iterator(AttrRef name, Generic const& key) const {
  KivAttr const& attr = row(name);
  void* const from = key ? const_cast<void*>(rawKey(attr, key)) : nullptr;
  for (KivType const* type = type_; type; type = type->base) {
    if (!type->genericIfIterator) continue;
    IteratorVTable const* table = nullptr;
    void* const state = from ? type->genericIfIteratorKey(address(), &attr, from, &table)
                             : type->genericIfIterator(address(), &attr, &table);
    if (state) return {&attr, state, table, flag_};
  }
  throw OpNotSupportedException(std::string(attr.name) + " cannot be iterated");
}

GenericNotifiee::~GenericNotifiee() { notifierIs({}); }

void GenericNotifiee::notifierIs(Ptr<Entity const> const& entity) {
  // A visit under way may still hold the old relay, so dropping the handle would not silence it.
  auto const old = std::exchange(relay_, nullptr);
  if (old) old->isRegisteredNotifieeIs(false);
  if (!entity) return;
  type_ = entity->fwkType();
  if (!type_->genericIfNotifiee) throw OpNotSupportedException(std::string(type_->name) + " has no relay");
  relay_ = type_->genericIfNotifiee(this);
  relay_->observe(entity);
}

void GenericNotifiee::onRawAttribute(AttributeId id, void const* key) {
  KivAttr const* const attr = type_ ? type_->attr(id) : nullptr;
  if (attr) onAttribute(*attr, key ? GenericIfImpl::wrap(*attr->keyType, key) : nullptr);
}

namespace GenericIfImpl {

void const* unwrap(Generic const& value, KivType const& type) {
  static Handle const none;
  if (value) return value->raw(type);
  if (!type.isObject()) throw TypeException(std::string("a value of ") + type.name + " is missing");
  return &none;
}

RawArgs unwrapArgs(KivArg const* list, GenericArgs const& args, std::string_view of) {
  RawArgs raw;
  for (; list && list->name; ++list) {
    if (raw.size() == args.size()) throw TypeException(std::string("argument ") + list->name + " is missing");
    try {
      raw.push_back(unwrap(args[raw.size()], registeredType(list->type)));
    } catch (TypeException const& error) {
      std::string const owner = of.empty() ? "" : " of " + std::string(of);
      throw TypeException(std::string("argument ") + list->name + owner + ": " + error.what());
    }
  }
  if (raw.size() != args.size()) throw TypeException("too many arguments");
  return raw;
}

void throwOpNotSupportedException(AttributeOp const& op) {
  char const* const name = opName(op.kind);
  throw OpNotSupportedException("operation " + (name ? std::string(name) : std::to_string(op.kind)) +
                                " is not supported on " + (op.attr ? op.attr->name : "the whole value"));
}

}  // namespace GenericIfImpl

Generic newInstance(std::string_view typeName, GenericArgs const& args) {
  KivType const& type = registeredType(typeName);
  if (!type.genericIfFromCtorArgs) {
    throw OpNotSupportedException(std::string(typeName) + " cannot be made from arguments");
  }
  return type.genericIfFromCtorArgs(&type, args, false);
}

}  // namespace Kiv
