#pragma once
#include "AttributeDataEntry.h"
#include "K2Vector.h"

/// How much of a node of the attribute tree a list of entries ticks.
namespace AttributeGroupState {

enum State { kNone = 0, kMixed = 1, kAll = 2 };

/// A group: all when every child is all, none when every child is none, else mixed (its own entry plays no
/// part). A leaf, or a code outside the tree: the first entry with its code, flag 1 all, flag 2 mixed;
/// none for any other flag and for no entry.
State Of(int32 code, const K2Vector<AttributeDataEntry>& entries);
/// Whether the list's first entry with the code has the flag 1.
bool IsTicked(int32 code, const K2Vector<AttributeDataEntry>& entries);

} // namespace AttributeGroupState
