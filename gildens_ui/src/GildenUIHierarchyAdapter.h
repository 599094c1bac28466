#pragma once
#include "CPMUnknown.h"
#include "GildenUIDataModel.h"
#include "ITreeView.h"

/// Tells the package dialog's tree view which attribute-tree nodes exist and how they nest. The tree is
/// built on the first root request, once per adapter; every node identity returned is a new GildenUINodeID.
class GildenUIHierarchyAdapter : public CPMUnknown<ITreeViewHierarchyAdapter>
{
public:
    explicit GildenUIHierarchyAdapter(IPMUnknown* boss);
    ~GildenUIHierarchyAdapter() override;

    NodeID_rv GetRootNode() const override;
    /// The invalid node for the root and for a node of another type.
    NodeID_rv GetParentNode(const NodeID& node) const override;
    int32 GetNumChildren(const NodeID& node) const override;
    bool16 ShouldShowChildren(const NodeID& node) const override;
    /// (empty, -1) for an index out of range; the invalid node for a node of another type.
    NodeID_rv GetNthChild(const NodeID& node, const int32& nth) const override;
    int32 GetChildIndex(const NodeID& parent, const NodeID& child) const override;
    NodeID_rv GetGenericNodeID() const override;

    /// Number of nodes built (the root included).
    int32 CountBuiltNodes() const { return fModel.CountNodes(); }

private:
    mutable GildenUIDataModel fModel; // built on the first root request
};
