// What Descriptor.inc needs to define the table and the descriptor of an entity or another counted object.
#pragma once

#include <Kiv/EntityType.h>
#include <Scheme/Adapter.h>
#include <Scheme/ConstructorArgs.h>
#include <Scheme/Rows.h>
#include <Scheme/Tabulate.h>

namespace Kiv::Scheme {

/// An entity's rows follow the framework's five. An object that is no entity is neither observed nor streamed.
template <class T, std::size_t count>
constexpr auto objectRows(Row const (&own)[count]) {
  constexpr bool isEntity = std::is_base_of_v<Entity, T>;
  constexpr auto framework = entityAttrs(&T::_kivType);
  std::array<Row, (isEntity ? framework.size() : 0) + count> rows{};
  auto next = rows.begin();
  if (isEntity) {
    for (KivAttr const& attr : framework) *next++ = {.attr = attr, .inherited = true};
  }
  for (Row row : own) {
    if (!isEntity && row.attr.isStreamed()) {
      row.attr.flags = row.isCollection() ? AttrFlags::fieldCollection : AttrFlags::field;
    }
    *next++ = row;
  }
  return rows;
}

/// How a `T` is made: from its name if it has one, else from its `KEY` fields.
template <class T, auto... keys>
struct Construction {
  static constexpr bool byName = std::is_base_of_v<NamedEntity, T>;

  static constexpr auto arguments = [] {
    if constexpr (byName) {
      auto const name = [](void const* entity) -> void const* { return &static_cast<T const*>(entity)->kivKey(); };
      return std::array<Argument, 1>{{{typeOf<Name>(), name}}};
    } else {
      return std::array<Argument, sizeof...(keys)>{Argument{typeOf<ResultOf<keys>>(), addressOf<keys>}...};
    }
  }();

  static constexpr ArgumentNames names(ArgumentNames const& ofKeys) {
    return byName ? ArgumentNames{{{"name", "Kiv::Name"}}} : ofKeys;
  }

  static Ptr<Entity> fromRecord(Ptr<NboAttrLog::In> const& in, Kiv_BitSet, unsigned) {
    ConstructorArgs const args(T::kivTable, valid(in));
    using Constructor = std::conditional_t<byName, Ptr<T> (*)(Name), Ptr<T> (*)(ResultOf<keys>...)>;
    return Signature<Constructor>::apply([](auto const&... value) { return allocate<T>(value...); }, args.raw());
  }
};

/// `factory` is nullptr for a type that only its parent makes.
template <class T, class Made, auto factory>
constexpr KivType describeEntity(char const* name) {
  using Rows = Tabulated<T, typename T::KivRows>;
  KivType type = Rows::describe(describeObject<T>(name, &T::KivBase::_kivType));
  if (!Made::arguments.empty()) type.ctorArgs = T::kivCtorArgs.list;

  if constexpr (std::is_base_of_v<Entity, T>) {
    auto const holdsRequests = [](Row const& row) { return row.attr.flags == AttrFlags::requestCollection; };
    type.flags = countRows(Rows::rows, holdsRequests) ? TypeFlags::requestDirectory : TypeFlags::entity;
    type.newEntityForAttrLog = Made::fromRecord;
    type.genericIfNotifiee = [](GenericNotifiee* target) -> Ptr<Entity::NotifieeConst> {
      return allocate<Relay<typename T::NotifieeConst>>(T::kivTable, target);
    };
    if (countRows(Rows::rows, [](Row const& row) { return row.holdsChildren(); })) {
      type.childAttrLogIs = Adapter::childAttrLogIs;
    }
  }
  if constexpr (Made::byName) {
    type.newEntityForDir = [](Name const& entityName, Dir*) -> Ptr<Entity> { return allocate<T>(entityName); };
  }
  if constexpr (!std::is_null_pointer_v<decltype(factory)>) {
    type.genericIfFromCtorArgs = [](KivType const* self, GenericArgs const& args, bool flag) {
      return invokeAndWrap<factory>(nullptr, GenericIfImpl::unwrapArgs(self->ctorArgs, args).data(), flag);
    };
  }
  return type;
}

}  // namespace Kiv::Scheme
