/*
 * Answers the tree view's questions about the attribute tree by casting each NodeID to a
 * GildenUINodeID and asking the data model by its code. Each answer is a new node ID of a key and
 * a code. GetRootNode has to be called first, because it builds the model that the other calls
 * read.
 */
#include "CPMUnknown.h"
#include "GildenUIDataModel.h"
#include "GildenUIHierarchyAdapter.h"
#include "GildenUINodeID.h"
#include "ImplementationFactory.h"

namespace {
const char* const kRootKey = "DummyRootNode";
} // namespace

GildenUIHierarchyAdapter::GildenUIHierarchyAdapter(IPMUnknown* boss) : CPMUnknown<ITreeViewHierarchyAdapter>(boss) {}

GildenUIHierarchyAdapter::~GildenUIHierarchyAdapter() = default;

NodeID_rv GildenUIHierarchyAdapter::GetRootNode() const
{
    const PMString rootKey(kRootKey, PMString::kDontTranslateDuringCall);
    // The model's root key differs only before the first build, so the tree is built once; fModel
    // is mutable so that this const method can build it.
    if (fModel.GetRootKey() != rootKey)
        fModel.BuildTree(rootKey);
    return GildenUINodeID::Create(rootKey, -1);
}

NodeID_rv GildenUIHierarchyAdapter::GetParentNode(const NodeID& node) const
{
    const GildenUINodeID* n = NodeIDCast<GildenUINodeID>(node);
    // The root is recognised by its key, not its code.
    if (!n || n->GetKey() == fModel.GetRootKey())
        return kInvalidNodeID;
    int32 code = -1;
    PMString key;
    fModel.GetParent(n->GetCode(), code, key);
    return GildenUINodeID::Create(key, code);
}

int32 GildenUIHierarchyAdapter::GetNumChildren(const NodeID& node) const
{
    const GildenUINodeID* n = NodeIDCast<GildenUINodeID>(node);
    return n ? fModel.GetChildCount(n->GetCode()) : 0;
}

bool16 GildenUIHierarchyAdapter::ShouldShowChildren(const NodeID&) const
{
    return kTrue;
}

NodeID_rv GildenUIHierarchyAdapter::GetNthChild(const NodeID& node, const int32& nth) const
{
    const GildenUINodeID* n = NodeIDCast<GildenUINodeID>(node);
    if (!n)
        return kInvalidNodeID;
    int32 code = -1;
    PMString key;
    // An index out of range yields the same (empty, -1) identity as GetGenericNodeID.
    if (!fModel.GetNthChild(n->GetCode(), nth, code, key))
        return GildenUINodeID::Create(PMString(), -1);
    return GildenUINodeID::Create(key, code);
}

int32 GildenUIHierarchyAdapter::GetChildIndex(const NodeID& parent, const NodeID& child) const
{
    const GildenUINodeID* p = NodeIDCast<GildenUINodeID>(parent);
    const GildenUINodeID* c = NodeIDCast<GildenUINodeID>(child);
    return p && c ? fModel.GetChildIndex(p->GetCode(), c->GetCode()) : -1;
}

NodeID_rv GildenUIHierarchyAdapter::GetGenericNodeID() const
{
    return GildenUINodeID::Create(PMString(), -1);
}

CREATE_PMINTERFACE(GildenUIHierarchyAdapter, kGildenUIHierarchyAdapterImpl);
