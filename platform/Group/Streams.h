// The stream adapters of the group entities.
#pragma once

#include <Group/Group.h>
#include <Scheme/Adapter.h>

#pragma GCC visibility push(default)
namespace Group {

#define KIV_ENTITY Config
#define KIV_TABLE <Group/Config.def>
#include <Scheme/Stream.inc>

#define KIV_ENTITY Status
#define KIV_TABLE <Group/Status.def>
#include <Scheme/Stream.inc>

}  // namespace Group
#pragma GCC visibility pop
