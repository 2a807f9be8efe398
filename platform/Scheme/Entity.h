// Entities, each stated by a table. The table is a `.def` file with one row per attribute, in id order; `name`
// is the attribute and `Name` the same with a capital.
//
//   KEY(id, name, Type)                    A constructor argument, with `Type` as the registry knows it.
//   VALUE(id, name, Name, Type, initial)   name(), nameIs(v) and the hook onName().
//   FLAG(id, name, Name, initial)          A VALUE of type bool. Flags are stored side by side.
//   CUSTOM(id, name, Name, Type, initial)  A VALUE whose setter is written by hand.
//   TRIGGER(id, name, Name)                A CUSTOM flag that is true only while its setter works; sent as false.
//   UNLISTED(id, name, Name, Type, initial)  A VALUE that is streamed but has no row in the descriptor.
//   CONSTANT(id, name, Type, value)        static name().
//   DERIVED(id, name, Type, expression)    name(), computed on each read.
//   ALIAS(id, name, Type, target)          name() and nameIs(v), which stand for those of `target`.
//   FUNCTION(id, name, arguments)          A member function written by hand, and its `KivArg` list or nullptr.
//
//   MAP(id, name, Name, order, Key, Value)           A collection, `ordered` or `hashed`.
//   REQUESTS(id, name, Name, order, Key, Value)      A MAP of requests or of their answers.
//   KEYED(id, name, Name, order, Key, Value, field)  A MAP whose values carry their key in `field`.
//   CHILDREN(id, name, Name, order, Key, Child, field)  Entities that it makes; `field` is their KEY.
//   QUEUE(id, name, Name, order, Key, Child, field)  CHILDREN whose nameIs(key, ...) is written by hand.
//   CHILD(id, name, Name, Key, Child)                One such entity; `Key` may be `NoKey`.
//
// A collection has name() to walk it; name(key), which gives the default value or no child for a missing key;
// nameHas(key); nameIs(...); nameDel(key or iterator), which returns what it removed; nameDelAll();
// newName(...), which stores or replaces without telling anybody; nameNotify(key); and the hook onName(key).
// Its two hooks without a key are never called by the entity.
//
// Every setter, and newName(...), first checks what it is given as a receiver's decoder would: a single value, a
// member's key and value, a child's key, and each field of a record (`Kiv::checkValue`). One that no receiver
// takes, such as a prefix with a bit set behind its mask, raises `RangeException` with the decoder's message,
// changes nothing and tells nobody.
//
// On a published entity, a change whose record fits no frame is made all the same, and its reactors hear of it.
// If the setter of a value or a member writes the record at once, it then raises `AttrLogRecordException`. What a
// pass writes, as a change made without room or one that a resend has yet to reach, and a child's announcement, is
// reported to the connection's owner instead, by each pass that meets it; a change written at once while a resend
// of its entity is under way may be met by that resend too, and is then reported as well. The peer keeps its old
// single value, and loses the member that it held under that key, or the child in that place (docs/wire-format.md).
//
// The table is stamped out by including a file with `KIV_ENTITY` and `KIV_TABLE` defined:
//
//   Members.inc     in the class, with KIV_BASE: reactor classes, accessors and fields
//   Descriptor.inc  in its source file: the table of rows and the descriptor
//   Stream.inc      in a header: the stream adapter's class; a source file then says KIV_DEFINE_STREAM
//
// The table of a derived entity begins by including its base's when `KIV_INHERITED_ROWS` is defined.
#pragma once

#include <Scheme/Changes.h>
