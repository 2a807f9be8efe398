// The stream adapters of a VRF's configuration and of its listen ranges.
#pragma once

#include <BgpCommon/instance/Config.h>
#include <Scheme/Adapter.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

#define KIV_ENTITY ListenRange
#define KIV_TABLE <BgpCommon/instance/ListenRange.def>
#include <Scheme/Stream.inc>

#define KIV_ENTITY Config
#define KIV_TABLE <BgpCommon/instance/Config.def>
#include <Scheme/Stream.inc>

}  // namespace Routing::Bgp
#pragma GCC visibility pop
