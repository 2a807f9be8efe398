/*
 * Expands two shared includes over one table, first with the qualified class name, then the plain
 * one.
 */
#include <Qor/PathTrie.h>
#include <Scheme/DescribeEntity.h>

namespace Qor {

#define KIV_ENTITY Qor::PathTrie
#define KIV_TABLE <Qor/PathTrie.def>
#include <Scheme/Descriptor.inc>

#define KIV_ENTITY PathTrie
#define KIV_TABLE <Qor/PathTrie.def>
#include <Scheme/Stream.inc>
KIV_DEFINE_STREAM(PathTrie);

}  // namespace Qor
