// The stream adapters of the directories and of the backlog.
#pragma once

#include <BgpCommon/dirs/ClearDirs.h>
#include <BgpCommon/dirs/TtlSecurityConfigBacklog.h>
#include <BgpCommon/dirs/VrfConfigDir.h>
#include <Scheme/Adapter.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

// The table is the one that the class itself is built from, so an attribute added there reaches
// the class, its description and its stream together.
#define KIV_ENTITY VrfConfigDir
#define KIV_TABLE <BgpCommon/dirs/VrfConfigDir.def>
#include <Scheme/Stream.inc>

#define KIV_ENTITY ClearRequestDir
#define KIV_TABLE <BgpCommon/dirs/ClearRequestDir.def>
#include <Scheme/Stream.inc>

#define KIV_ENTITY VrfClearRequestDir
#define KIV_TABLE <BgpCommon/dirs/VrfClearRequestDir.def>
#include <Scheme/Stream.inc>

#define KIV_ENTITY ClearResponseDir
#define KIV_TABLE <BgpCommon/dirs/ClearResponseDir.def>
#include <Scheme/Stream.inc>

// The backlog has no name, but it is an entity like the directories and gets its adapter in the
// same way.
#define KIV_ENTITY TtlSecurityConfigBacklog
#define KIV_TABLE <BgpCommon/dirs/TtlSecurityConfigBacklog.def>
#include <Scheme/Stream.inc>

}  // namespace Routing::Bgp
#pragma GCC visibility pop
