/*
 * Turns a list of entries into a tick state for a node of the attribute tree. A leaf reads its own
 * entry, and a group folds its children's states recursively.
 */
#include "AttributeGroupState.h"

#include "AttributeCodeTree.h"

namespace AttributeGroupState {

namespace {

const AttributeDataEntry* First(int32 code, const K2Vector<AttributeDataEntry>& entries)
{
    // Only the first entry with the code counts; later duplicates are ignored.
    for (const AttributeDataEntry& e : entries)
        if (e.code == code)
            return &e;
    return nullptr;
}

} // namespace

State Of(int32 code, const K2Vector<AttributeDataEntry>& entries)
{
    const K2Vector<int32> children = AttributeCodeTree::GetChildren(code);
    if (children.empty()) {
        const AttributeDataEntry* e = First(code, entries);
        // Flag 1 gives kAll, flag 2 gives kMixed, and 0, any other flag or a missing entry gives
        // kNone.
        return !e ? kNone : e->enabled == 1 ? kAll : e->enabled == 2 ? kMixed : kNone;
    }
    // Both start true. Example: children kAll and kNone clear both, so the group is mixed.
    bool all = true, none = true;
    for (int32 child : children) {
        const State s = Of(child, entries);
        all = all && s == kAll;
        none = none && s == kNone;
    }
    return all ? kAll : none ? kNone : kMixed;
}

bool IsTicked(int32 code, const K2Vector<AttributeDataEntry>& entries)
{
    const AttributeDataEntry* e = First(code, entries);
    return e && e->enabled == 1;
}

} // namespace AttributeGroupState
