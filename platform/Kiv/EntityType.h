// The five attributes that every entity has, as the rows with which its descriptor begins.
#pragma once

#include <Kiv/Entity.h>

#include <array>

namespace Kiv {

namespace EntityAttr {
enum : AttributeId { name = 130, parent = 138, parentAttrName = 139, fullName = 141, entity = 143 };
}

constexpr std::array<KivAttr, 5> entityAttrs(KivType const* owner) {
  KivType const* const entity = &Entity::_kivType;
  return {{
      {"name", EntityAttr::name, owner, typeOf<Name>(), nullptr, nullptr, nullptr, AttrFlags::name},
      {"fullName", EntityAttr::fullName, owner, typeOf<Name>(), nullptr, nullptr, nullptr, AttrFlags::derived},
      {"parent", EntityAttr::parent, owner, entity, nullptr, nullptr, nullptr, AttrFlags::parent},
      {"parentAttrName", EntityAttr::parentAttrName, owner, typeOf<String>(), nullptr, nullptr, nullptr,
       AttrFlags::derived},
      {"entity", EntityAttr::entity, owner, entity, typeOf<String>(), nullptr, nullptr, AttrFlags::entityByName},
  }};
}

}  // namespace Kiv
