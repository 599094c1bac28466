/*
 * Answers which page items a layout selection holds. The list stored by SetItemList is recomputed
 * on every GetItemList call: it is cut to items whose UIDs are still valid, optionally to topmost
 * items, and optionally sorted by each item's place in the page-item tree. PathOf and
 * InsideAnother both climb IHierarchy parents from an item, capped at kMaxDepth steps.
 */
#include "CPMUnknown.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IHierarchy.h"
#include "ILayoutTarget.h"
#include "IDataBase.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"

#include <algorithm>
#include <vector>

namespace {

/// Deepest page-item tree walked from an item up to its top.
constexpr int32 kMaxDepth = 1000;

/// The child indices that lead from the top of an item's tree down to the item.
std::vector<int32> PathOf(IDataBase* db, UID item)
{
    // Each step records the item's index under its parent, and reversing puts the top level first.
    // A member at index 1 of a group that sits at index 2 under the top gives {2, 1}. An item with
    // no hierarchy or no parent gives an empty path.
    std::vector<int32> path;
    InterfacePtr<IHierarchy> node(db, item, PMIID(IID_IHIERARCHY));
    for (int32 depth = 0; node && depth < kMaxDepth; ++depth) {
        InterfacePtr<IHierarchy> parent(node->QueryParent());
        if (!parent)
            break;
        path.push_back(parent->GetChildIndex(::GetUID(node.get())));
        node = std::move(parent);
    }
    std::reverse(path.begin(), path.end());
    return path;
}

/// True when one of the item's ancestors is in the list.
bool InsideAnother(IDataBase* db, UID item, const UIDList& list)
{
    // Starts from the parent, so the item itself never counts as inside another.
    InterfacePtr<IHierarchy> node(db, item, PMIID(IID_IHIERARCHY));
    InterfacePtr<IHierarchy> parent(node ? node->QueryParent() : nullptr);
    for (int32 depth = 0; parent && depth < kMaxDepth; ++depth) {
        if (list.Contains(::GetUID(parent.get())))
            return true;
        parent.reset(parent->QueryParent());
    }
    return false;
}

class LayoutSelectionTarget : public CPMUnknown<ILayoutTarget>
{
public:
    explicit LayoutSelectionTarget(IPMUnknown* boss) : CPMUnknown<ILayoutTarget>(boss) {}

    UIDList GetItemList(int32 filter, int32 order) const override
    {
        IDataBase* db = fItems.GetDataBase();
        UIDList live(db);
        // A null database skips the loop and gives an empty list.
        for (int32 i = 0; db && i < fItems.Length(); ++i)
            if (db->IsValidUID(fItems[i]))
                live.Append(fItems[i]);
        UIDList out(db);
        for (int32 i = 0; i < live.Length(); ++i)
            if (filter != kTopmostItems || !InsideAnother(db, live[i], live))
                out.Append(live[i]);
        if (order == kStackingOrder && out.Length() > 1) {
            std::vector<std::pair<std::vector<int32>, UID>> keyed;
            for (int32 i = 0; i < out.Length(); ++i)
                keyed.emplace_back(PathOf(db, out[i]), out[i]);
            // Paths compare element by element and a prefix sorts first, so {2} comes before {2,
            // 1} (a group before its member) and {2, 1} before {3}. stable_sort keeps selection
            // order among equal paths.
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            out = UIDList(db);
            for (const auto& k : keyed)
                out.Append(k.second);
        }
        return out;
    }

    void SetItemList(const UIDList& items) override { fItems = items; }

private:
    UIDList fItems;
};

void RegisterLayoutTarget()
{
    HostFactories::Register<LayoutSelectionTarget>(kLayoutSelectionTargetImpl);
}

const bool gHooked = HostStartHooks::Add(&RegisterLayoutTarget);

} // namespace
