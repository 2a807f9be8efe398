/*
 * Defines the descriptors of the group enumerations, the key record and the two entities. The
 * entity descriptors are expanded from the same tables as the class members.
 */
#include <Group/Group.h>
#include <Kiv/DescribeEnum.h>
#include <Scheme/DescribeEntity.h>
#include <Scheme/DescribeRecord.h>

namespace Group {

KIV_DEFINE_ENUM(Group, GroupOrigin);
KIV_DEFINE_ENUM(Group, GroupType);
KIV_DEFINE_RECORD(Group, GroupKey);

#define KIV_ENTITY Group::Config
#define KIV_TABLE <Group/Config.def>
#include <Scheme/Descriptor.inc>

#define KIV_ENTITY Group::Status
#define KIV_TABLE <Group/Status.def>
#include <Scheme/Descriptor.inc>

}  // namespace Group
