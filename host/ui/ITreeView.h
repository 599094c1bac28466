#pragma once
#include "IControlView.h"
#include "NodeID.h"
#include "UIIDs.h"

/// The nodes of a tree and how they nest (a plug-in's, on the tree view widget). Every node identity it
/// returns is new and owned by the caller.
class ITreeViewHierarchyAdapter : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITREEVIEWHIERARCHYADAPTER);

    /// The root; the tree view shows its children as the top rows, never the root itself.
    virtual NodeID_rv GetRootNode() const = 0;
    /// The parent of a node; the invalid node for the root.
    virtual NodeID_rv GetParentNode(const NodeID& node) const = 0;
    virtual int32 GetNumChildren(const NodeID& node) const = 0;
    /// Whether a node's children are shown when it is expanded.
    virtual bool16 ShouldShowChildren(const NodeID& node) const = 0;
    virtual NodeID_rv GetNthChild(const NodeID& node, const int32& nth) const = 0;
    /// The index of a child among its parent's children, -1 when it is none of them.
    virtual int32 GetChildIndex(const NodeID& parent, const NodeID& child) const = 0;
    /// A node of the adapter's type with no content.
    virtual NodeID_rv GetGenericNodeID() const = 0;
};

/// The maker of a tree's rows (a plug-in's, on the tree view widget; CTreeViewWidgetMgr is its base).
class ITreeViewWidgetMgr : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITREEVIEWWIDGETMGR);

    /// A new row for a node (one reference), or null.
    virtual IControlView* CreateWidgetForNode(const NodeID& node) const = 0;
    /// The widget type (an ID the rows of one kind share) of a node's row.
    virtual WidgetID GetWidgetTypeForNode(const NodeID& node) const = 0;
    /// Fills a row from its node; false when it could not.
    virtual bool16 ApplyNodeIDToWidget(const NodeID& node, IControlView* widget, int32 message = 0) const = 0;
    /// The width of a node's row.
    virtual PMReal GetNodeWidgetWidth(const NodeID& node) const = 0;
    /// How far each level of the tree is indented.
    virtual PMReal GetIndentPerLevel() const = 0;
    /// How far a node's row is indented: its level below the top rows times the indent per level.
    virtual PMReal GetIndent(const NodeID& node) const = 0;
};

/// The rows of a tree view (on the tree view widget): one row per shown node, the top rows being the
/// root's children and the children of every expanded node following it. Rows are the widgets of the tree
/// view's panel, in display order; while the tree's window is open, the observers of a new row are
/// attached and those of a dropped row detached.
class ITreeViewMgr : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITREEVIEWMGR);

    /// Drops every row and forgets which nodes were expanded.
    virtual void ClearTree(bool16 invalidate = kTrue) = 0;
    /// Asks the adapter for its root and makes the rows of the shown nodes; with forceUpdate, rows that
    /// exist are made again too.
    virtual void ChangeRoot(bool16 forceUpdate = kFalse) = 0;
    /// The row of a node (one reference), null when the node is not shown.
    virtual IControlView* QueryWidgetFromNode(const NodeID& node) const = 0;
    virtual void ExpandNode(const NodeID& node) = 0;
    virtual void CollapseNode(const NodeID& node) = 0;
    virtual bool16 IsNodeExpanded(const NodeID& node) const = 0;
    /// Number of rows shown.
    virtual int32 CountRows() const = 0;
};

/// The node a tree row shows (on every row).
class ITreeNodeIDData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITREENODEIDDATA);

    virtual void Set(const NodeID& node) = 0;
    virtual const NodeID& Get() const = 0;
};
