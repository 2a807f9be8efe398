// The fixed-width numbers of the schema, under the names that descriptors use for them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Kiv {

using U8 = std::uint8_t;
using U16 = std::uint16_t;
using U32 = std::uint32_t;
using U64 = unsigned long long;
using S32 = std::int32_t;

/// Identifies an attribute within its type. On the attribute log a removal carries the negated id.
using AttributeId = S32;

}  // namespace Kiv
