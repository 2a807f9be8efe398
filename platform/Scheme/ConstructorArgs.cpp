#include <Scheme/ConstructorArgs.h>

namespace Kiv::Scheme {

ConstructorArgs::ConstructorArgs(Table const& table, NboAttrLog::In& in) : arguments_(table.constructorArgs) {
  for (std::size_t i = 0; i < arguments_.size(); ++i) {
    KivType const& type = *arguments_[i].type;
    raw_[i] = values_[i].emplace(type, in).raw();
    if (type.valueOps->check) type.valueOps->check(type, raw_[i]);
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
