// A switch that may be left unconfigured, so that its default applies.
#pragma once

#include <Kiv/Enum.h>

#pragma GCC visibility push(default)
namespace Ip {

KIV_ENUM(TristateBool, unset, enabled, disabled);

}  // namespace Ip
#pragma GCC visibility pop
