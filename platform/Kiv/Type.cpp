/*
 * Keeps the registry of type descriptors and searches their rows. The registry stores pointers,
 * and its map keys view the descriptors' own names, so a registered descriptor and its name must
 * stay alive and unchanged.
 */
#include <Kiv/Type.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace Kiv {

namespace {

struct Registry {
  std::vector<KivType const*> inOrder;
  std::unordered_map<std::string_view, KivType const*> byName;
};

/// Never destroyed, so that exit handlers can still look types up.
Registry& registry() {
  static auto* const instance = new Registry;
  return *instance;
}

KivAttr const* findRow(KivType const& type, auto matches) {
  auto const rows = type.rows();
  auto const row = std::ranges::find_if(rows, matches);
  return row == rows.end() ? nullptr : &*row;
}

}  // namespace

// Looks at this type's own rows without following `base`. An empty name finds nothing.
KivAttr const* KivType::attr(
    std::string_view attrName) const {  // The first letter rules out most rows without measuring their names.
  return findRow(*this,
                 [&](KivAttr const& row) { return attrName.starts_with(row.name[0]) && attrName == row.name; });
}

KivAttr const* KivType::attr(AttributeId id) const {
  return findRow(*this, [&](KivAttr const& row) { return row.id == id; });
}

// Compares addresses up the chain of bases, not names.
bool KivType::isA(KivType const& other) const { return this == &other || (base && base->isA(other)); }

void typeNodeIs(KivType const* type) {
  // `emplace` refuses a name already present, which also keeps the duplicate out of the ordered
  // list.
  if (registry().byName.emplace(type->name, type).second) registry().inOrder.push_back(type);
}

KivType const* typeNode(std::string_view name) {
  auto const found = registry().byName.find(name);
  return found == registry().byName.end() ? nullptr : found->second;
}

// A later registration may reallocate the vector, so take the span anew after one.
std::span<KivType const* const> typeNodes() { return registry().inOrder; }

}  // namespace Kiv
