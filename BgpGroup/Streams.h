// The stream adapters of the peer groups and of their directories.
#pragma once

#include <BgpGroup/BgpGroup.h>
#include <Group/Streams.h>
#include <Scheme/Adapter.h>

#pragma GCC visibility push(default)
namespace BgpGroup {

#define KIV_ENTITY Config
#define KIV_TABLE <BgpGroup/Config.def>
#define KIV_LEVEL 1
#include <Scheme/Stream.inc>

#define KIV_ENTITY Status
#define KIV_TABLE <BgpGroup/Status.def>
#define KIV_LEVEL 1
#include <Scheme/Stream.inc>

#define KIV_ENTITY ConfigDir
#define KIV_TABLE <BgpGroup/ConfigDir.def>
#include <Scheme/Stream.inc>

#define KIV_ENTITY StatusDir
#define KIV_TABLE <BgpGroup/StatusDir.def>
#include <Scheme/Stream.inc>

}  // namespace BgpGroup
#pragma GCC visibility pop
