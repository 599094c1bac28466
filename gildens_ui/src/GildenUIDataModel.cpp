/*
 * Keeps the attribute tree as heap nodes indexed by code in a map that owns them, and each node
 * also holds copies of its children. BuildTree fills it from the attribute-code tree under a root
 * of code -1. The query methods always start from a code's entry in the map, because a child copy
 * is made when the child is created and so has no children of its own.
 */
#include "GildenUIDataModel.h"

#include "AttributeCodeTree.h"

// Compares parent pointers, codes and child lists, the lists element by element through this same
// operator; keys play no part.
bool GildenUIDataNode::operator==(const GildenUIDataNode& other) const
{
    return fParent == other.fParent && fCode == other.fCode && fChildren == other.fChildren;
}

GildenUIDataModel::~GildenUIDataModel()
{
    ClearTree();
}

GildenUIDataNode* GildenUIDataModel::AddNode(GildenUIDataNode* parent, const PMString& key, int32 code)
{
    auto* node = new GildenUIDataNode(key, code, parent);
    if (parent)
        parent->AddChild(*node);
    // emplace leaves the map unchanged for a code it already holds, and second tells whether the
    // node went in.
    if (!fNodes.emplace(code, node).second) {
        // The map keeps the first node of a code; this one lives only as the parent's copy.
        delete node;
        return nullptr;
    }
    return node;
}

void GildenUIDataModel::BuildTree(const PMString& rootKey)
{
    if (fRoot)
        ClearTree();
    if (rootKey.IsEmpty())
        return;
    // The root takes code -1, the code that entries without a parent are looked up under below.
    fRoot = AddNode(nullptr, rootKey, -1);
    const AttributeCodeTree::Node* nodes = AttributeCodeTree::Nodes();
    for (int32 i = 0; i < AttributeCodeTree::CountNodes(); ++i) {
        const AttributeCodeTree::Node& n = nodes[i];
        // A parent must come before its children in the code-tree list; a node whose parent has
        // not been added yet is skipped, and so is its whole subtree.
        auto parent = fNodes.find(n.parent == AttributeCodeTree::kNoParent ? -1 : n.parent);
        if (parent == fNodes.end())
            continue; // a group's children only come with the group
        AddNode(parent->second, PMString(n.key, PMString::kDontTranslateDuringCall), n.code);
    }
}

void GildenUIDataModel::ClearTree()
{
    // The root is registered under -1, so it is freed here with the rest, and each node's child
    // copies go with it.
    for (auto& n : fNodes)
        delete n.second;
    fNodes.clear();
    fRoot = nullptr;
}

int32 GildenUIDataModel::GetChildCount(int32 code) const
{
    auto it = fNodes.find(code);
    return it == fNodes.end() ? 0 : static_cast<int32>(it->second->GetChildren().size());
}

bool GildenUIDataModel::GetNthChild(int32 code, int32 nth, int32& childCode, PMString& childKey) const
{
    auto it = fNodes.find(code);
    if (it == fNodes.end() || nth < 0 || nth >= static_cast<int32>(it->second->GetChildren().size()))
        return false;
    const GildenUIDataNode& child = it->second->GetChildren()[static_cast<size_t>(nth)];
    childCode = child.GetCode();
    childKey = child.GetKey();
    return true;
}

int32 GildenUIDataModel::GetChildIndex(int32 parentCode, int32 childCode) const
{
    auto it = fNodes.find(parentCode);
    if (it == fNodes.end())
        return -1;
    const std::vector<GildenUIDataNode>& children = it->second->GetChildren();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i].GetCode() == childCode)
            return static_cast<int32>(i);
    return -1;
}

void GildenUIDataModel::GetParent(int32 code, int32& parentCode, PMString& parentKey) const
{
    // Set before the look-up, so an unknown code and the root both leave (-1, empty).
    parentCode = -1;
    parentKey = PMString();
    auto it = fNodes.find(code);
    if (it == fNodes.end() || !it->second->GetParent())
        return;
    parentCode = it->second->GetParent()->GetCode();
    parentKey = it->second->GetParent()->GetKey();
}

PMString GildenUIDataModel::GetRootKey() const
{
    return fRoot ? fRoot->GetKey() : PMString();
}
