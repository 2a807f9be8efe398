// The stream adapters of the session entities.
#pragma once

#include <Cli/EntityCopyHandler.h>
#include <Scheme/Adapter.h>

#pragma GCC visibility push(default)
namespace Cli::Session {

// Stream.inc takes its input from these two macros, so each include needs them set first.
#define KIV_ENTITY AttributeFilter
#define KIV_TABLE <Cli/AttributeFilter.def>
#include <Scheme/Stream.inc>

// This table is also the one that gives the class its members.
#define KIV_ENTITY Status
#define KIV_TABLE <Cli/Status.def>
#include <Scheme/Stream.inc>

#define KIV_ENTITY EntityCopyCustomHandlerTable
#define KIV_TABLE <Cli/EntityCopyCustomHandlerTable.def>
#include <Scheme/Stream.inc>

#define KIV_ENTITY PostCopyAttribute
#define KIV_TABLE <Cli/PostCopyAttribute.def>
#include <Scheme/Stream.inc>

#define KIV_ENTITY EntityCopyHandler
#define KIV_TABLE <Cli/EntityCopyHandler.def>
#include <Scheme/Stream.inc>

#define KIV_ENTITY EntityCopyGlobalSessionHandler
#define KIV_TABLE <Cli/EntityCopyGlobalSessionHandler.def>
// The base here is EntityCopyHandler, which has its own adapter above, and not Kiv::Entity itself.
// No other block sets a level.
#define KIV_LEVEL 1
#include <Scheme/Stream.inc>

}  // namespace Cli::Session
#pragma GCC visibility pop
