// The descriptors of numbers, strings and handles.
#include <Kiv/Describe.h>
#include <Kiv/Entity.h>
#include <Kiv/NboAttrLog/Demuxer.h>

namespace Kiv {

template <>
constinit KivType const Builtin<bool>::_kivType = describeValue<bool>("bool");
template <>
constinit KivType const Builtin<U8>::_kivType = describeValue<U8>("U8");
template <>
constinit KivType const Builtin<U32>::_kivType = describeValue<U32>("U32");
template <>
constinit KivType const Builtin<S32>::_kivType = describeValue<S32>("S32");
template <>
constinit KivType const Builtin<U64>::_kivType = describeValue<U64>("U64");
template <>
constinit KivType const Builtin<float>::_kivType = describeValue<float>("float");
template <>
constinit KivType const Builtin<double>::_kivType = describeValue<double>("double");
template <>
constinit KivType const Builtin<String>::_kivType = describeValue<String>("Kiv::String");

// With String as its base, a Name also passes where a type is tested for being a String.
constinit KivType const Name::_kivType = describeValue<Name>("Kiv::Name", typeOf<String>());
constinit KivType const PtrInterface::_kivType = describeObject<PtrInterface>("Kiv::PtrInterface", nullptr);

namespace GenericIfImpl {

namespace {

constexpr std::string_view noObject = "None";

PtrInterface* objectOf(void const* raw) { return rawAs<Handle>(raw).object(); }

// `at` is raw storage, so the null handle is constructed there and not assigned.
void parseHandle(void* at, TextIterator& it, TextIterator const& end) {
  needString(it, end, noObject);
  new (at) Handle();
}

// Uses the object's own type, not the declared one. An object that is no entity gets empty
// parentheses after its type name.
String handleText(void const* raw) {
  if (!objectOf(raw)) return noObject;
  auto const* const entity = dynamic_cast<Entity const*>(objectOf(raw));
  std::string const path = entity ? valueToStrep(entity->fullName()).stdString() : "";
  return std::string(objectOf(raw)->fwkType()->name) + '(' + path + ')';
}

// A null handle, an object that is no entity and a log without a demuxer are all sent as the
// default id, which `decodeHandle` turns back into null.
void encodeHandle(NboAttrLog::Out& out, void const* raw) {
  auto const* const entity = dynamic_cast<Entity const*>(objectOf(raw));
  out << (entity && out.demuxer() ? out.demuxer()->referenceTo(*entity) : EntityId());
}

// The id is read even if there is no demuxer to look it up, so that the log stands behind it for
// the next value.
void decodeHandle(void* at, NboAttrLog::In& in) {
  EntityId const id = in.nextEntityId();
  new (at) Handle(id && in.demuxer() ? in.demuxer()->referencedEntity(id) : nullptr);
}

// Null passes for every type. An object passes if its own type is `type` or derives from it.
void ensureCorrectType(KivType const& type, void const* raw) {
  if (objectOf(raw) && !objectOf(raw)->fwkType()->isA(type)) {
    throw TypeException(std::string(objectOf(raw)->fwkType()->name) + " is no " + type.name);
  }
}

}  // namespace

// Adds to the storage operations but sets neither `less` nor `hash`, so handles get no order and
// no hash here.
constinit ValueOps const GenericIfPtrInterface::handleOps = [] {
  ValueOps ops = storageOps<Handle>();
  ops.parse = parseHandle;
  ops.text = handleText;
  ops.encode = encodeHandle;
  ops.decode = decodeHandle;
  ops.check = ensureCorrectType;
  return ops;
}();

// The address must be that of the PtrInterface part, since the cast from void adjusts nothing. The
// result carries the object's own type, so the type argument is unused, and a null address gives a
// null Generic, not a wrapper around a null handle.
Generic GenericIfPtrInterface::FromPtrInterface(KivType const*, void const* address, bool flag) {
  auto const* const object = static_cast<PtrInterface const*>(address);
  if (!object) return nullptr;
  return allocate<GenericIfValue<Handle>>(object->fwkType(), Handle(object), flag);
}

Generic GenericIfPtrInterface::FromStrRep(KivType const* type, String const& text, bool) {
  if (text.view() != noObject) throwRangeException(std::string(type->name) + " cannot be made from a text");
  return nullptr;
}

}  // namespace GenericIfImpl

}  // namespace Kiv
