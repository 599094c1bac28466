/*
 * Provides the shared parts of node identities and the tree view machinery. A tree view keeps its
 * rows as the widgets of its own panel, in display order, and each row carries its NodeID.
 * TreeViewMgr builds rows by walking a plug-in's hierarchy adapter from the root, asks the
 * plug-in's widget manager for each row widget, and remembers expanded nodes so that their
 * children appear with them. The expander inside each row turns a notifying state change into
 * ExpandNode or CollapseNode on the enclosing tree. After each change the rows are restacked from
 * the top and the tree is invalidated.
 */
#include "CTreeViewWidgetMgr.h"
#include "HostFactories.h"
#include "HostStartHooks.h"
#include "IPanelControlData.h"
#include "ITreeView.h"
#include "ITriStateControlData.h"
#include "ISubject.h"
#include "InterfacePtr.h"
#include "WidgetUtils.h"

#include <algorithm>
#include <vector>

// ---- Node identities

NodeIDClass::~NodeIDClass() = default;

PMString NodeIDClass::GetDescription() const
{
    return PMString("Override NodeID::GetDescription() to provide useful information here",
                    PMString::kDontTranslateDuringCall);
}

bool operator==(const NodeID& a, const NodeID& b)
{
    // An invalid node equals only another invalid node. Compare runs only for two valid nodes of
    // the same type, so an implementation may cast its argument to its own class.
    if (!a.IsValid() || !b.IsValid())
        return a.IsValid() == b.IsValid();
    return a.GetNodeType() == b.GetNodeType() && a->Compare(b.Get()) == 0;
}

// Default-constructed: it owns no object, so IsValid is false.
const NodeID kInvalidNodeID;

// ---- The base of row makers

CTreeViewWidgetMgr::CTreeViewWidgetMgr(IPMUnknown* boss) : CPMUnknown<ITreeViewWidgetMgr>(boss) {}

CTreeViewWidgetMgr::~CTreeViewWidgetMgr() = default;

// Returns null, so AddRow makes no rows unless a subclass creates widgets.
IControlView* CTreeViewWidgetMgr::CreateWidgetForNode(const NodeID&) const
{
    return nullptr;
}

WidgetID CTreeViewWidgetMgr::GetWidgetTypeForNode(const NodeID&) const
{
    return kInvalidWidgetID;
}

bool16 CTreeViewWidgetMgr::ApplyNodeIDToWidget(const NodeID& node, IControlView* widget, int32) const
{
    // Sets only the width, from the row's left edge to the tree's width less the indent; Layout
    // sets the vertical placement.
    if (!widget)
        return kFalse;
    PMRect frame = widget->GetFrame();
    frame.right = frame.left + GetNodeWidgetWidth(node);
    widget->SetFrame(frame, kFalse);
    return kTrue;
}

PMReal CTreeViewWidgetMgr::GetNodeWidgetWidth(const NodeID& node) const
{
    InterfacePtr<IControlView> tree(this, PMIID(IID_ICONTROLVIEW));
    // The tree is this boss's own control view, and the width is clamped at zero: a tree 100 wide
    // with a node indented 32 gives 68.
    return tree ? std::max(tree->GetFrame().Width() - GetIndent(node), PMReal(0)) : 0;
}

PMReal CTreeViewWidgetMgr::GetIndentPerLevel() const
{
    // Points per nesting level below the top rows; GetIndent multiplies it by the level.
    return 16.0;
}

PMReal CTreeViewWidgetMgr::GetIndent(const NodeID& node) const
{
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, PMIID(IID_ITREEVIEWHIERARCHYADAPTER));
    if (!adapter)
        return 0;
    // The walk stops at the parent above the root, which is invalid. A child of the root reaches
    // level 0, a grandchild level 1 with 16 points of indent, and the root itself clamps from -1
    // to 0.
    int32 level = -1; // the root's children are the top rows
    NodeID at = adapter->GetParentNode(node);
    // A tree is shallow; the bound only stops an adapter whose parents run in a circle.
    for (int32 guard = 0; at.IsValid() && guard < 10000; ++guard) {
        ++level;
        at = adapter->GetParentNode(at);
    }
    return std::max(level, 0) * GetIndentPerLevel();
}

namespace {

constexpr PMReal kDefaultRowHeight = 20.0;

class TreeNodeIDData : public CPMUnknown<ITreeNodeIDData>
{
public:
    explicit TreeNodeIDData(IPMUnknown* boss) : CPMUnknown<ITreeNodeIDData>(boss) {}
    // Copy assignment clones the node's object, so the row's identity does not depend on the
    // caller's.
    void Set(const NodeID& node) override { fNode = node; }
    const NodeID& Get() const override { return fNode; }

private:
    NodeID fNode;
};

/// The rows of a tree view, kept as the widgets of the tree view's panel.
class TreeViewMgr : public CPMUnknown<ITreeViewMgr>
{
public:
    explicit TreeViewMgr(IPMUnknown* boss) : CPMUnknown<ITreeViewMgr>(boss) {}

    void ClearTree(bool16 invalidate) override
    {
        InterfacePtr<IPanelControlData> rows(this, PMIID(IID_IPANELCONTROLDATA));
        // Rows are dropped from the end so that the remaining indices stay valid, and each row
        // loses its observers before removal.
        while (rows && rows->Length() > 0)
            DropRow(rows, rows->Length() - 1);
        fExpanded.clear();
        fRoot = NodeID();
        if (invalidate)
            Invalidate();
    }

    void ChangeRoot(bool16 forceUpdate) override
    {
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, PMIID(IID_ITREEVIEWHIERARCHYADAPTER));
        InterfacePtr<IPanelControlData> rows(this, PMIID(IID_IPANELCONTROLDATA));
        if (!adapter || !rows)
            return;
        NodeID root = adapter->GetRootNode();
        // Without forceUpdate, an unchanged root with rows already shown leaves the tree alone; an
        // empty tree is always rebuilt.
        if (!forceUpdate && root == fRoot && rows->Length() > 0)
            return;
        // fExpanded is kept across a rebuild, so nodes that reappear come back expanded.
        while (rows->Length() > 0)
            DropRow(rows, rows->Length() - 1);
        fRoot = root;
        int32 at = 0;
        AddChildRows(adapter, rows, fRoot, at);
        Layout(rows);
        Invalidate();
    }

    IControlView* QueryWidgetFromNode(const NodeID& node) const override
    {
        InterfacePtr<IPanelControlData> rows(this, PMIID(IID_IPANELCONTROLDATA));
        // A linear search by node equality; the first row that shows an equal node wins.
        const int32 index = rows ? RowIndex(rows, node) : -1;
        if (index < 0)
            return nullptr;
        IControlView* row = rows->GetWidget(index);
        // AddRef gives the caller its own reference, which the caller must release.
        row->AddRef();
        return row;
    }

    void ExpandNode(const NodeID& node) override
    {
        if (!node.IsValid() || IsNodeExpanded(node))
            return;
        // Recorded even when the node has no row yet, so AddRow later shows it expanded.
        fExpanded.push_back(node);
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, PMIID(IID_ITREEVIEWHIERARCHYADAPTER));
        InterfacePtr<IPanelControlData> rows(this, PMIID(IID_IPANELCONTROLDATA));
        const int32 index = rows ? RowIndex(rows, node) : -1;
        if (!adapter || index < 0)
            return; // remembered for when the node is shown
        // Sets the expander without notifying, so this does not re-enter ExpandNode through
        // ExpanderControlData.
        ShowExpanded(rows->GetWidget(index), true);
        int32 at = index + 1;
        // Children go directly below the node's row, along with the rows of any children that are
        // themselves expanded.
        AddChildRows(adapter, rows, node, at);
        Layout(rows);
        Invalidate();
    }

    void CollapseNode(const NodeID& node) override
    {
        // A node that is not expanded is ignored, so a second collapse does nothing.
        auto it = std::find(fExpanded.begin(), fExpanded.end(), node);
        if (it == fExpanded.end())
            return;
        fExpanded.erase(it);
        InterfacePtr<ITreeViewHierarchyAdapter> adapter(this, PMIID(IID_ITREEVIEWHIERARCHYADAPTER));
        InterfacePtr<IPanelControlData> rows(this, PMIID(IID_IPANELCONTROLDATA));
        const int32 index = rows ? RowIndex(rows, node) : -1;
        if (!adapter || index < 0)
            return;
        // Descendants stay in fExpanded, so expanding this node again restores their open state.
        ShowExpanded(rows->GetWidget(index), false);
        // The node's descendants follow its row, each below an ancestor that is expanded.
        while (index + 1 < rows->Length() && IsBelow(adapter, NodeOf(rows->GetWidget(index + 1)), node))
            DropRow(rows, index + 1);
        Layout(rows);
        Invalidate();
    }

    bool16 IsNodeExpanded(const NodeID& node) const override
    {
        return std::find(fExpanded.begin(), fExpanded.end(), node) != fExpanded.end();
    }

    int32 CountRows() const override
    {
        InterfacePtr<IPanelControlData> rows(this, PMIID(IID_IPANELCONTROLDATA));
        return rows ? rows->Length() : 0;
    }

private:
    static NodeID NodeOf(IControlView* row)
    {
        // A row without ITreeNodeIDData yields the invalid node, which RowIndex never matches.
        InterfacePtr<ITreeNodeIDData> data(row, PMIID(IID_ITREENODEIDDATA));
        return data ? data->Get() : NodeID();
    }

    static int32 RowIndex(IPanelControlData* rows, const NodeID& node)
    {
        // An invalid node is never searched for and always yields -1.
        for (int32 i = 0; node.IsValid() && i < rows->Length(); ++i)
            if (NodeOf(rows->GetWidget(i)) == node)
                return i;
        return -1;
    }

    static bool IsBelow(ITreeViewHierarchyAdapter* adapter, const NodeID& node, const NodeID& ancestor)
    {
        NodeID at = adapter->GetParentNode(node);
        // The node itself does not count, only strict ancestors, and the walk has the same
        // 10000-step bound as GetIndent.
        for (int32 guard = 0; at.IsValid() && guard < 10000; ++guard) {
            if (at == ancestor)
                return true;
            at = adapter->GetParentNode(at);
        }
        return false;
    }

    static void ShowExpanded(IControlView* row, bool expanded)
    {
        InterfacePtr<IPanelControlData> panel(row, PMIID(IID_IPANELCONTROLDATA));
        // A row with no panel or expander, or an expander without tri-state data, is left
        // unchanged.
        IControlView* expander = panel ? panel->FindWidget(kTreeExpanderWidgetID, 9999) : nullptr;
        InterfacePtr<ITriStateControlData> state(expander, PMIID(IID_ITRISTATECONTROLDATA));
        if (state)
            state->SetState(expanded ? ITriStateControlData::kSelected : ITriStateControlData::kUnselected, kTrue,
                            kFalse);
    }

    /// Makes the rows of a node's shown children from index at on, each followed by its own when it is
    /// expanded.
    void AddChildRows(ITreeViewHierarchyAdapter* adapter, IPanelControlData* rows, const NodeID& node, int32& at)
    {
        // A node whose children the adapter hides adds no rows, even when it is expanded.
        if (!adapter->ShouldShowChildren(node))
            return;
        const int32 count = adapter->GetNumChildren(node);
        for (int32 i = 0; i < count; ++i) {
            NodeID child = adapter->GetNthChild(node, i);
            // Invalid children and nodes that get no row are skipped without advancing at, so
            // later siblings close the gap.
            if (!child.IsValid() || !AddRow(rows, child, at))
                continue;
            ++at;
            // Recursion descends only through expanded children; collapsed ones add a single row.
            if (IsNodeExpanded(child))
                AddChildRows(adapter, rows, child, at);
        }
    }

    /// A new row, filled from its node before its own observers are attached (so that filling it tells
    /// none of them); they are attached when the tree's window is open.
    bool AddRow(IPanelControlData* rows, const NodeID& node, int32 at)
    {
        InterfacePtr<ITreeViewWidgetMgr> maker(this, PMIID(IID_ITREEVIEWWIDGETMGR));
        InterfacePtr<IControlView> row(maker ? maker->CreateWidgetForNode(node) : nullptr);
        InterfacePtr<ITreeNodeIDData> data(row.get(), PMIID(IID_ITREENODEIDDATA));
        // Both the widget and its ITreeNodeIDData are needed; a widget without the data is
        // released when row goes out of scope.
        if (!row || !data)
            return false;
        data->Set(node);
        PMRect frame = row->GetFrame();
        // A row with no height gets 20 points, so Layout, which keeps each row's height, still
        // gives it space.
        if (frame.Height() <= 0) {
            frame.bottom = frame.top + kDefaultRowHeight;
            row->SetFrame(frame, kFalse);
        }
        // at counts rows from the top, so inserting here moves every later row down by one.
        rows->AddWidget(row, at);
        maker->ApplyNodeIDToWidget(node, row.get());
        // A new row shows the remembered expanded state of its node.
        ShowExpanded(row.get(), IsNodeExpanded(node));
        if (WidgetUtils::IsInOpenWindow(row.get()))
            WidgetUtils::AttachObservers(row.get(), kTrue);
        return true;
    }

    static void DropRow(IPanelControlData* rows, int32 index)
    {
        // Observers are detached only for rows in an open window, matching where AddRow attached
        // them.
        IControlView* row = rows->GetWidget(index);
        if (WidgetUtils::IsInOpenWindow(row))
            WidgetUtils::AttachObservers(row, kFalse);
        rows->RemoveWidget(index);
    }

    /// Stacks the rows from the top of the tree view, each keeping its height.
    static void Layout(IPanelControlData* rows)
    {
        // Each row starts where the previous one ended: heights 20, 20 and 30 give tops 0, 20 and
        // 40.
        PMReal top = 0;
        for (int32 i = 0; i < rows->Length(); ++i) {
            IControlView* row = rows->GetWidget(i);
            PMRect frame = row->GetFrame();
            const PMReal height = frame.Height();
            frame.top = top;
            frame.bottom = top + height;
            row->SetFrame(frame, kFalse);
            top += height;
        }
    }

    void Invalidate()
    {
        InterfacePtr<IControlView> view(this, PMIID(IID_ICONTROLVIEW));
        if (view)
            view->Invalidate();
    }

    // The root the rows were last built from; ChangeRoot compares against it to skip rebuilds.
    NodeID fRoot;
    // Expanded nodes without duplicates, because ExpandNode checks before adding; lookups are
    // linear.
    std::vector<NodeID> fExpanded;
};

/// The state of a row's expander: selected while the row's node is expanded. A change that notifies (a
/// click) expands or collapses the node.
class ExpanderControlData : public CPMUnknown<ITriStateControlData>
{
public:
    explicit ExpanderControlData(IPMUnknown* boss) : CPMUnknown<ITriStateControlData>(boss) {}

    TriState GetState() const override { return fState; }
    void SetState(TriState state, bool16, bool16 notifyOfChange) override
    {
        // Any other state, mixed included, is stored as unselected.
        fState = state == kSelected ? kSelected : kUnselected;
        if (!notifyOfChange)
            return;
        InterfacePtr<ITreeNodeIDData> row(
            static_cast<ITreeNodeIDData*>(WidgetUtils::QueryParentFor(this, PMIID(IID_ITREENODEIDDATA))));
        InterfacePtr<ITreeViewMgr> tree(
            static_cast<ITreeViewMgr*>(WidgetUtils::QueryParentFor(this, PMIID(IID_ITREEVIEWMGR))));
        // Without a row or a tree, the change is still broadcast but no node expands or collapses.
        if (row && tree) {
            const NodeID node = row->Get(); // the row stays: only rows below it come and go
            if (fState == kSelected)
                tree->ExpandNode(node);
            else
                tree->CollapseNode(node);
        }
        // The message follows the stored state, so a request for mixed broadcasts the false-state
        // message.
        WidgetUtils::Notify(this, ClassID(fState == kSelected ? kTrueStateMessage : kFalseStateMessage),
                            PMIID(IID_ITRISTATECONTROLDATA));
    }

private:
    TriState fState = kUnselected;
};

void RegisterTreeViews()
{
    using namespace HostFactories;
    Register<TreeViewMgr>(kTreeViewMgrImpl);
    Register<TreeNodeIDData>(kTreeNodeIDDataImpl);
    Register<ExpanderControlData>(kExpanderControlDataImpl);
    // Each of the three widget classes gets a control view, a parent and a subject; the tree and
    // its rows also get a panel to hold their children.
    const std::pair<uint32, uint32> view{IID_ICONTROLVIEW, kControlViewImpl};
    const std::pair<uint32, uint32> subject{IID_ISUBJECT, kSubjectImpl};
    const std::pair<uint32, uint32> parent{IID_IWIDGETPARENT, kWidgetParentImpl};
    const std::pair<uint32, uint32> panel{IID_IPANELCONTROLDATA, kPanelControlDataImpl};
    DefineClass(kTreeViewWidgetBoss, "kTreeViewWidgetBoss",
                {view, parent, subject, panel, {IID_ITREEVIEWMGR, kTreeViewMgrImpl}});
    DefineClass(kTreeNodeWidgetBoss, "kTreeNodeWidgetBoss",
                {view, parent, subject, panel, {IID_ITREENODEIDDATA, kTreeNodeIDDataImpl}});
    DefineClass(kTreeExpanderWidgetBoss, "kTreeExpanderWidgetBoss",
                {view, parent, subject, {IID_ITRISTATECONTROLDATA, kExpanderControlDataImpl}});
}

const bool gHooked = HostStartHooks::Add(&RegisterTreeViews);

} // namespace
