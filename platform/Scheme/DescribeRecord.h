// Defines the table and the descriptor of a record: `KIV_DEFINE_RECORD(Namespace, Timer);`, inside its
// namespace and in one source file.
#pragma once

#include <Scheme/Record.h>
#include <Scheme/Tabulate.h>

#include <tuple>

namespace Kiv::Scheme {

// Every product here comes from T::kivRow and T::kivArgument at compile time. The std::array takes
// its size from the rows, so a record needs at least one row to compile.
template <class T>
struct RecordRows {
  static constexpr auto rows = std::apply([](auto... row) { return std::array{row...}; },
                                          collectRows<T>([](auto id) { return std::tuple(T::kivRow(id)); }));

  /// For each constructor argument its names and its type.
  static constexpr auto arguments = collectRows<T>([](auto id) {
    // A row without a kivArgument adds an empty tuple, which vanishes when the tuples are joined.
    // With three rows of which two have one, `arguments` holds two pairs.
    if constexpr (requires { T::kivArgument(id); }) {
      return std::make_tuple(
          std::pair(KivArg{T::kivRow(id).attr.name, T::kivArgument(id).first}, T::kivArgument(id).second));
    } else {
      return std::tuple();
    }
  });

  static constexpr ArgumentNames argumentNames =
      std::apply([](auto... argument) { return ArgumentNames{{argument.first...}}; }, arguments);

  // raw[i] must point to a value of the i-th argument's type, in the order of `argumentNames`,
  // since both come from `arguments`.
  static T construct(void const* const* raw) {
    return std::apply(
        [&](auto... argument) {
          using Constructor = Signature<T (*)(typename decltype(argument.second)::type...)>;
          return Constructor::apply([](auto const&... value) { return T(value...); }, raw);
        },
        arguments);
  }
};

template <class T>
constexpr KivType describeRecord(char const* name) {
  using Rows = RecordRows<T>;
  KivType type = Tabulated<T, Rows>::describe(describeValue<T>(name));
  // Only rows of kind `value` count: one such row beside a collection still gives plainValue,
  // while none or two give record.
  bool const oneField = countRows(Rows::rows, [](Row const& row) { return row.kind == Kind::value; }) == 1;
  type.flags = oneField ? TypeFlags::plainValue : TypeFlags::record;
  if (std::tuple_size_v<decltype(Rows::arguments)> != 0) type.ctorArgs = Rows::argumentNames.list;
  type.genericIfFromCtorArgs = [](KivType const* self, GenericArgs const& args, bool flag) {
    // The unwrapped arguments live until this statement ends, so `construct` has to build the
    // whole value within it.
    T const value = Rows::construct(GenericIfImpl::unwrapArgs(self->ctorArgs, args).data());
    // `value` dies on return, so the result must not point to it.
    return self->fromPointer(self, &value, flag);
  };
  return type;
}

}  // namespace Kiv::Scheme

// With constinit, both objects are ready before any dynamic initialization runs, and an
// initializer that is not constant fails to compile.
#define KIV_DEFINE_RECORD(Namespace, Record)                                    \
  KIV_TYPE_NAME(kivNameOf##Record, Namespace::Record);                          \
  constinit Kiv::Scheme::Table const Record::kivTable =                         \
      Kiv::Scheme::Tabulated<Record, Kiv::Scheme::RecordRows<Record>>::table(); \
  constinit Kiv::KivType const Record::_kivType = Kiv::Scheme::describeRecord<Record>(kivNameOf##Record)
