#pragma once
#include "CPMUnknown.h"
#include "ITreeView.h"

/// Base of tree-row makers: rows indented 16 per level below the top rows, each reaching the tree view's
/// right edge. A
/// subclass makes the rows and fills them, calling the base's ApplyNodeIDToWidget first.
class PUBLIC_DECL CTreeViewWidgetMgr : public CPMUnknown<ITreeViewWidgetMgr>
{
public:
    explicit CTreeViewWidgetMgr(IPMUnknown* boss);
    ~CTreeViewWidgetMgr() override;

    /// No row of its own.
    IControlView* CreateWidgetForNode(const NodeID& node) const override;
    WidgetID GetWidgetTypeForNode(const NodeID& node) const override;
    /// Gives the row the width of GetNodeWidgetWidth, keeping its left edge and height.
    bool16 ApplyNodeIDToWidget(const NodeID& node, IControlView* widget, int32 message = 0) const override;
    /// The width of the tree view's frame less the node's indent.
    PMReal GetNodeWidgetWidth(const NodeID& node) const override;
    PMReal GetIndentPerLevel() const override;
    /// The node's level counted with the adapter (the root's children are level 0) times GetIndentPerLevel.
    PMReal GetIndent(const NodeID& node) const override;
};
