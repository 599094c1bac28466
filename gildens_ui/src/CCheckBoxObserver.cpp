#include "AttributeCodeNames.h"
#include "AttributeCodeTree.h"
#include "AttributeGroupState.h"
#include "CObserver.h"
#include "GildenUINodeID.h"
#include "IAttributeDataList.h"
#include "IControlView.h"
#include "IPanelControlData.h"
#include "ISubject.h"
#include "ITreeView.h"
#include "ITriStateControlData.h"
#include "IWidgetParent.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

namespace {

typedef K2Vector<AttributeDataEntry> Entries;

/// The frame-size codes whose ticks switch one another.
using AttributeCodes::kMatchHeight;
using AttributeCodes::kMatchNumberOfLines;
using AttributeCodes::kMatchSize;
using AttributeCodes::kMatchWidth;
/// The condition of a code that a tick always switches on.
constexpr int32 kAlways = -1;

/// What ticking or unticking a frame-size code switches: codes switched on (each only when its condition
/// code is ticked, or always when that is kAlways) and codes switched off, each in order. A row that does not
/// hold in group ticks is skipped when its code is ticked as a leaf below a ticked group.
struct FollowUp
{
    int32 code;
    bool ticked;
    struct On
    {
        int32 code;
        int32 onlyWhenTicked;
    };
    std::vector<On> on;
    std::vector<int32> off;
    bool inGroupTicks = true;
};

const FollowUp kFollowUps[] = {
    {kMatchWidth, true, {{kMatchSize, kMatchHeight}}, {}},
    {kMatchWidth, false, {}, {kMatchSize}},
    {kMatchSize, true, {{kMatchHeight, kAlways}, {kMatchWidth, kAlways}}, {kMatchNumberOfLines}},
    {kMatchSize, false, {}, {kMatchHeight, kMatchWidth}},
    {kMatchNumberOfLines, true, {}, {kMatchHeight, kMatchSize}, false},
    {kMatchNumberOfLines, false, {}, {}},
    {kMatchHeight, true, {{kMatchSize, kMatchWidth}}, {kMatchNumberOfLines}},
    {kMatchHeight, false, {}, {kMatchSize}},
};

/// Whether ticking (or unticking) a code switches other codes; inGroup: the code is ticked as a leaf
/// below a group.
bool HasFollowUps(int32 code, bool ticked, bool inGroup)
{
    for (const FollowUp& f : kFollowUps)
        if (f.code == code && f.ticked == ticked && (!f.on.empty() || !f.off.empty()) && (!inGroup || f.inGroupTicks))
            return true;
    return false;
}

/// The rules of one tick or untick, with what the observer found around its box.
class TickRules
{
public:
    TickRules(IAttributeDataList* list, ITreeViewMgr* tree, ITreeViewHierarchyAdapter* adapter)
        : fList(list), fTree(tree), fAdapter(adapter)
    {
    }

    void Ticked(const GildenUINodeID& node, bool group)
    {
        fList->UpdateEntry(AttributeDataEntry(node.GetCode(), 1), IAttributeDataList::kAppend);
        if (group) {
            if (!fAdapter)
                return;
            Descendants(node, true);
            // After its descendants.
            fList->UpdateEntry(AttributeDataEntry(node.GetCode(), 1), IAttributeDataList::kAppend);
            SetChildBoxes(node, ITriStateControlData::kSelected);
        }
        RefreshAncestors(NodeOf(node.GetCode()), true, fList->GetEntries());
        if (HasFollowUps(node.GetCode(), true, false))
            ApplyFollowUps(node.GetCode());
    }

    void Unticked(const GildenUINodeID& node, bool group)
    {
        fList->UpdateEntry(AttributeDataEntry(node.GetCode(), 0), IAttributeDataList::kRemoveOnly);
        if (group) {
            if (!fAdapter)
                return;
            Descendants(node, false);
            SetChildBoxes(node, ITriStateControlData::kUnselected);
        }
        RefreshAncestors(NodeOf(node.GetCode()), false, fList->GetEntries());
        if (HasFollowUps(node.GetCode(), false, false))
            ApplyFollowUps(node.GetCode());
    }

    void Other(const GildenUINodeID& node) { RefreshAncestors(NodeOf(node.GetCode()), false, fList->GetEntries()); }

private:
    /// The node identity of a code, keyed as the tree keys it.
    static NodeID NodeOf(int32 code)
    {
        const AttributeCodeTree::Node* n = AttributeCodeTree::Find(code);
        return GildenUINodeID::Create(PMString(n ? n->key : "", PMString::kDontTranslateDuringCall), code);
    }

    /// Ticks or unticks a node's descendants depth first, each group after its children.
    void Descendants(const GildenUINodeID& node, bool add)
    {
        const NodeID id = NodeOf(node.GetCode());
        const int32 count = fAdapter->GetNumChildren(id);
        for (int32 i = 0; i < count; ++i) {
            const NodeID child = fAdapter->GetNthChild(id, i);
            if (const GildenUINodeID* c = NodeIDCast<GildenUINodeID>(child))
                Subtree(*c, add);
        }
    }

    void Subtree(const GildenUINodeID& node, bool add)
    {
        const NodeID id = NodeOf(node.GetCode());
        if (fAdapter->GetNumChildren(id) > 0) {
            Descendants(node, add);
            fList->UpdateEntry(AttributeDataEntry(node.GetCode(), add ? 1 : 0), add);
            return;
        }
        fList->UpdateEntry(AttributeDataEntry(node.GetCode(), add ? 1 : 0), add);
        if (HasFollowUps(node.GetCode(), add, true))
            ApplyFollowUps(node.GetCode());
    }

    /// The tick box of a node's row, when the node is shown (borrowed from the row, which the tree keeps).
    ITriStateControlData* QueryBox(const NodeID& node) const
    {
        InterfacePtr<IControlView> row(fTree->QueryWidgetFromNode(node));
        InterfacePtr<IPanelControlData> panel(row.get(), PMIID(IID_IPANELCONTROLDATA));
        IControlView* box = panel ? panel->GetWidget(1) : nullptr;
        return box ? static_cast<ITriStateControlData*>(box->QueryInterface(PMIID(IID_ITRISTATECONTROLDATA)))
                   : nullptr;
    }

    /// Sets the boxes of a node's direct children with notification: each child's own observer follows.
    void SetChildBoxes(const GildenUINodeID& node, ITriStateControlData::TriState state)
    {
        const NodeID id = NodeOf(node.GetCode());
        const int32 count = fAdapter->GetNumChildren(id);
        for (int32 i = 0; i < count; ++i) {
            InterfacePtr<ITriStateControlData> box(QueryBox(fAdapter->GetNthChild(id, i)));
            if (box)
                box->SetState(state, kTrue, kTrue);
        }
    }

    void RefreshAncestors(const NodeID& node, bool ticked, const Entries& entries)
    {
        if (!fAdapter)
            return;
        NodeID parent = fAdapter->GetParentNode(node);
        // The tree is a few levels deep; the bound only stops parents that run in a circle.
        for (int32 guard = 0; parent.IsValid() && guard < 1000; ++guard) {
            const GildenUINodeID* p = NodeIDCast<GildenUINodeID>(parent);
            if (!p)
                return;
            NodeID above = fAdapter->GetParentNode(parent);
            if (!above.IsValid())
                return; // the root: no row, no entry
            const bool mixed = AttributeGroupState::Of(p->GetCode(), entries) == AttributeGroupState::kMixed;
            // The row is there only while the parent is shown; its entry changes either way.
            InterfacePtr<ITriStateControlData> box(QueryBox(parent));
            if (box)
                box->SetState(mixed    ? ITriStateControlData::kMixed
                              : ticked ? ITriStateControlData::kSelected
                                       : ITriStateControlData::kUnselected,
                              kTrue, kFalse);
            const int16 flag = mixed ? 2 : ticked ? 1 : 0;
            fList->UpdateEntry(AttributeDataEntry(p->GetCode(), flag), flag != 0);
            parent = std::move(above);
        }
    }

    void ApplyFollowUps(int32 code)
    {
        const bool ticked = AttributeGroupState::IsTicked(code, fList->GetEntries());
        for (const FollowUp& f : kFollowUps) {
            if (f.code != code || f.ticked != ticked)
                continue;
            for (int32 t : f.off)
                SwitchOff(t);
            for (const FollowUp::On& u : f.on)
                if (u.onlyWhenTicked == kAlways || AttributeGroupState::IsTicked(u.onlyWhenTicked, fList->GetEntries()))
                    SwitchOn(u.code);
        }
    }

    void SwitchOff(int32 code)
    {
        if (!AttributeGroupState::IsTicked(code, fList->GetEntries()))
            return;
        fList->UpdateEntry(AttributeDataEntry(code, 0), IAttributeDataList::kAppend);
        RefreshAncestors(NodeOf(code), false, fList->GetEntries());
        InterfacePtr<ITriStateControlData> box(QueryBox(NodeOf(code)));
        if (box)
            box->SetState(ITriStateControlData::kUnselected, kTrue, kFalse);
    }

    void SwitchOn(int32 code)
    {
        if (AttributeGroupState::IsTicked(code, fList->GetEntries()))
            return;
        fList->UpdateEntry(AttributeDataEntry(code, 1), IAttributeDataList::kAppend);
        RefreshAncestors(NodeOf(code), true, fList->GetEntries());
        InterfacePtr<ITriStateControlData> box(QueryBox(NodeOf(code)));
        if (box)
            box->SetState(ITriStateControlData::kSelected, kTrue, kFalse);
    }

    IAttributeDataList* fList;
    ITreeViewMgr* fTree;
    ITreeViewHierarchyAdapter* fAdapter;
};

} // namespace

/// The observer of an attribute-tree tick box: keeps the dialog's working list, the boxes of the node's
/// descendants and ancestors and those of the frame-size codes in step with a tick or an untick. Whether
/// the box is a group's or a leaf's is read from its widget ID.
class CCheckBoxObserver : public CObserver
{
public:
    explicit CCheckBoxObserver(IPMUnknown* boss) : CObserver(boss, PMIID(IID_IOBSERVER)) {}
    ~CCheckBoxObserver() override = default;

    void AutoAttach() override
    {
        CObserver::AutoAttach();
        InterfacePtr<ISubject> subject(this, PMIID(IID_ISUBJECT));
        if (subject && !subject->IsAttached(this, PMIID(IID_ITRISTATECONTROLDATA), PMIID(IID_IOBSERVER)))
            subject->AttachObserver(this, PMIID(IID_ITRISTATECONTROLDATA), PMIID(IID_IOBSERVER));
    }

    void AutoDetach() override
    {
        InterfacePtr<ISubject> subject(this, PMIID(IID_ISUBJECT));
        if (subject && subject->IsAttached(this, PMIID(IID_ITRISTATECONTROLDATA), PMIID(IID_IOBSERVER)))
            subject->DetachObserver(this, PMIID(IID_ITRISTATECONTROLDATA), PMIID(IID_IOBSERVER));
    }

    void Update(const ClassID& change, ISubject*, const PMIID& protocol, void*) override
    {
        if (protocol != PMIID(IID_ITRISTATECONTROLDATA))
            return;
        InterfacePtr<IWidgetParent> up(this, PMIID(IID_IWIDGETPARENT));
        InterfacePtr<IAttributeDataList> list(
            up ? static_cast<IAttributeDataList*>(up->QueryParentFor(PMIID(IID_IATTRIBUTEDATALIST))) : nullptr);
        InterfacePtr<ITreeNodeIDData> row(up ? up->GetParent() : nullptr, PMIID(IID_ITREENODEIDDATA));
        InterfacePtr<IWidgetParent> rowUp(row.get(), PMIID(IID_IWIDGETPARENT));
        InterfacePtr<ITreeViewMgr> tree(
            rowUp ? static_cast<ITreeViewMgr*>(rowUp->QueryParentFor(PMIID(IID_ITREEVIEWMGR))) : nullptr);
        InterfacePtr<IControlView> box(this, PMIID(IID_ICONTROLVIEW));
        if (!list || !row || !tree || !box)
            return;
        const NodeID node = row->Get(); // a copy: the row may be made again while the rules run
        const GildenUINodeID* id = NodeIDCast<GildenUINodeID>(node);
        if (!id)
            return;
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(tree.get(), PMIID(IID_ITREEVIEWHIERARCHYADAPTER));
        TickRules rules(list, tree, adapter);
        const bool group = box->GetWidgetID() == kGildenUIGroupCheckBoxWidgetID;
        if (change == ClassID(kTrueStateMessage))
            rules.Ticked(*id, group);
        else if (change == ClassID(kFalseStateMessage))
            rules.Unticked(*id, group);
        else
            rules.Other(*id);
    }
};

/// On the tick boxes of group rows.
class BranchCheckBoxObserver : public CCheckBoxObserver
{
public:
    using CCheckBoxObserver::CCheckBoxObserver;
};

/// On the tick boxes of leaf rows.
class LeafCheckBoxObserver : public CCheckBoxObserver
{
public:
    using CCheckBoxObserver::CCheckBoxObserver;
};

CREATE_PMINTERFACE(BranchCheckBoxObserver, kBranchCheckBoxObserverImpl);
CREATE_PMINTERFACE(LeafCheckBoxObserver, kLeafCheckBoxObserverImpl);
