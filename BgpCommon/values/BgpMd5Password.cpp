/*
 * Describes the password as a string type with one attribute and a constructor from text, and
 * keeps its two rules: the length limit and the mask in character streams.
 */
#include <BgpCommon/values/BgpMd5Password.h>
#include <Scheme/Rows.h>
#include <Scheme/Tabulate.h>

namespace Routing::Bgp {

namespace {

struct Rows {
  static constexpr std::array rows = {
      Kiv::Scheme::propertyRow<BgpMd5Password, &BgpMd5Password::value, &BgpMd5Password::valueIs>(
          4, "value", Kiv::AttrFlags::wrappedValue)};
};
using Tabulated = Kiv::Scheme::Tabulated<BgpMd5Password, Rows>;

KIV_TYPE_NAME(typeName, Routing::Bgp::BgpMd5Password);
constexpr Kiv::KivArg constructorArgs[] = {{"value", "Kiv::String"}, {}};

Kiv::Generic fromConstructorArgs(Kiv::KivType const* type, Kiv::GenericArgs const& args, bool flag) {
  // The constructor checks the length, so a generic value made from text that is too long raises
  // here.
  BgpMd5Password const password(Kiv::rawAs<Kiv::String>(Kiv::GenericIfImpl::unwrapArgs(type->ctorArgs, args)[0]));
  return type->fromPointer(type, &password, flag);
}

}  // namespace

// Built at compile time, and so complete before any load-time registration runs.
constinit Kiv::Scheme::Table const BgpMd5Password::kivTable = Tabulated::table();

constinit Kiv::KivType const BgpMd5Password::_kivType = [] {
  Kiv::KivType type = Tabulated::describe(Kiv::describeValue<BgpMd5Password>(typeName, Kiv::typeOf<Kiv::String>()));
  type.ctorArgs = constructorArgs;
  type.genericIfFromCtorArgs = fromConstructorArgs;
  return type;
}();

void BgpMd5Password::kivCheck() const {
  // The limit itself is allowed: 80 bytes pass, 81 raise.
  if (bytes() > maxBytes) Kiv::throwRangeException("BgpMd5Password::bytes > 80 not allowed");
}

// The mask has a fixed length and hides even whether the password is empty.
std::ostream& operator<<(std::ostream& stream, BgpMd5Password const&) { return stream << Kiv::String("********"); }

}  // namespace Routing::Bgp
