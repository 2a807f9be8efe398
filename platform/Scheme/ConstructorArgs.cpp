#include <Scheme/ConstructorArgs.h>

#include <algorithm>
#include <vector>

namespace Kiv::Scheme {

namespace {

/// Whether an entity of that type, or one that can lie below it, is made from a reference.
bool leadsToReferences(KivType const& top) {
  std::vector<KivType const*> types = {&top};
  for (std::size_t next = 0; next < types.size(); ++next) {
    for (KivAttr const& attr : types[next]->rows()) {
      if (attr.flags == AttrFlags::constructorArgument && attr.valueType->isObject()) return true;
      if (attr.instantiates() && std::ranges::count(types, attr.valueType) == 0) types.push_back(attr.valueType);
    }
  }
  return false;
}

}  // namespace

// An entity holds what it was made from. Unchecked, a peer could close a cycle of handles, which is never freed,
// or build a chain whose destruction overflows the stack.
std::string referenceRefusal(PtrInterface const* target) {
  KivType const* const type = target ? target->fwkType() : nullptr;
  if (!type || !leadsToReferences(*type)) return {};
  return std::string("a ") + type->name + " cannot be referred to in an announcement";
}

ConstructorArgs::ConstructorArgs(Table const& table, NboAttrLog::In& in) : arguments_(table.constructorArgs) {
  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    KivType const& type = *arguments_[i].type;
    raw_[i] = values_[i].emplace(type, in).raw();
    if (type.valueOps->check) type.valueOps->check(type, raw_[i]);
    if (!type.isObject()) continue;
    if (std::string why = referenceRefusal(static_cast<Handle const*>(raw_[i])->object()); !why.empty()) {
      throw AttrLogRecordException(why);
    }
  }
}

void ConstructorArgs::write(Table const& table, void const* entity, NboAttrLog::Out& out) {
  for (Argument const& argument : table.constructorArgs)
    argument.type->valueOps->encode(out, argument.field(entity));
}

bool ConstructorArgs::match(void const* entity) const {
  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    if (!arguments_[i].type->valueOps->equal(raw_[i], arguments_[i].field(entity))) return false;
  }
  return true;
}

}  // namespace Kiv::Scheme
