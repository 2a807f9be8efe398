// The descriptor of an enumeration, read at compile time from the enumerator list that `KIV_ENUM` was given.
#pragma once

#include <Kiv/Describe.h>
#include <Kiv/Enum.h>

#include <algorithm>
#include <array>

namespace Kiv {

template <class Enum>
class EnumDescription {
  static constexpr std::string_view list = kivEnumerators(Enum{});  // "red, green, ultraviolet = 400"

  /// The list with a NUL for every separator, so that each name is a C string in place.
  static constexpr auto words = [] {
    std::array<char, list.size() + 1> text{};
    std::ranges::transform(list, text.begin(), [](char c) { return c == ',' || c == ' ' ? '\0' : c; });
    return text;
  }();

  static constexpr auto rows = [] {
    std::array<KivAttr, std::ranges::count(list, ',') + 1> table{};
    std::size_t at = 0;
    AttributeId number = 0;
    for (KivAttr& row : table) {
      while (list[at] == ',' || list[at] == ' ') ++at;
      char const* const name = &words[at];
      for (; at < list.size() && list[at] != ',' && list[at] != '='; ++at) continue;
      if (at < list.size() && list[at] == '=') {
        for (number = 0, at += 2; words[at]; ++at) number = number * 10 + (list[at] - '0');
      }
      row = {.name = name,
             .id = number++,
             .owner = typeOf<Enum>(),
             .valueType = typeOf<Enum>(),
             .flags = AttrFlags::enumerator};
    }
    return table;
  }();

 public:
  static constexpr KivType describe(char const* name) {
    KivType type = describeValue<Enum>(name);
    type.attrs = rows.data();
    type.attrCount = rows.size();
    type.flags = TypeFlags::enumeration;
    return type;
  }
};

}  // namespace Kiv

#define KIV_DEFINE_ENUM(Namespace, Enum)           \
  KIV_TYPE_NAME(kivNameOf##Enum, Namespace::Enum); \
  constinit Kiv::KivType const _kivType_##Enum = Kiv::EnumDescription<Enum>::describe(kivNameOf##Enum)
