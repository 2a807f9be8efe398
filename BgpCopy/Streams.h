// The stream adapters of the copy handler and of its directory.
#pragma once

#include <BgpCopy/ListenRangeCopyHandler.h>
#include <Cli/Streams.h>
#include <Scheme/Adapter.h>

#pragma GCC visibility push(default)
namespace Routing::Bgp {

#define KIV_ENTITY ListenRangeCopyHandler
#define KIV_TABLE <BgpCopy/ListenRangeCopyHandler.def>
#define KIV_LEVEL 2
#include <Scheme/Stream.inc>

#define KIV_ENTITY ListenRangeCopyHandlerDir
#define KIV_TABLE <BgpCopy/ListenRangeCopyHandlerDir.def>
#include <Scheme/Stream.inc>

}  // namespace Routing::Bgp
#pragma GCC visibility pop
