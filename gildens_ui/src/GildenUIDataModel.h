#pragma once
#include "K2Vector.h"
#include "PMString.h"

#include <map>
#include <vector>

/// One node of the attribute tree: its key, its code (-1 for the root), its parent and copies of its
/// children, in the order they were added.
class GildenUIDataNode
{
public:
    GildenUIDataNode(const PMString& key, int32 code, GildenUIDataNode* parent)
        : fKey(key), fCode(code), fParent(parent)
    {
    }

    const PMString& GetKey() const { return fKey; }
    int32 GetCode() const { return fCode; }
    GildenUIDataNode* GetParent() const { return fParent; }
    const std::vector<GildenUIDataNode>& GetChildren() const { return fChildren; }
    void AddChild(const GildenUIDataNode& child) { fChildren.push_back(child); }

    /// Equal when parent pointer, code, number of children and each child are equal.
    bool operator==(const GildenUIDataNode& other) const;
    bool operator!=(const GildenUIDataNode& other) const { return !(*this == other); }

private:
    PMString fKey;
    int32 fCode;
    GildenUIDataNode* fParent;
    std::vector<GildenUIDataNode> fChildren;
};

/// The attribute tree as the tree view's adapter sees it: nodes by code under a root that is not shown.
/// The model owns its nodes.
class GildenUIDataModel
{
public:
    GildenUIDataModel() = default;
    ~GildenUIDataModel();
    GildenUIDataModel(const GildenUIDataModel&) = delete;
    GildenUIDataModel& operator=(const GildenUIDataModel&) = delete;

    /// A new node under a parent (a copy goes into the parent's children), registered under its code
    /// unless the code has a node already.
    GildenUIDataNode* AddNode(GildenUIDataNode* parent, const PMString& key, int32 code);
    /// Clears the model; with a key, makes the root (code -1) and the attribute-code tree under it.
    void BuildTree(const PMString& rootKey);
    /// Frees every node and forgets the root.
    void ClearTree();

    int32 CountNodes() const { return static_cast<int32>(fNodes.size()); }
    /// Number of children of a code's node (0 for an unknown code).
    int32 GetChildCount(int32 code) const;
    /// Code and key of the n-th child; false when there is none.
    bool GetNthChild(int32 code, int32 nth, int32& childCode, PMString& childKey) const;
    /// The index of a child code among a parent's children, -1 when absent.
    int32 GetChildIndex(int32 parentCode, int32 childCode) const;
    /// Code and key of a node's parent: (-1, empty) for the root and for an unknown code.
    void GetParent(int32 code, int32& parentCode, PMString& parentKey) const;
    /// The root's key, empty without a root.
    PMString GetRootKey() const;
    bool16 Contains(int32 code) const { return fNodes.count(code) != 0; }

private:
    std::map<int32, GildenUIDataNode*> fNodes;
    GildenUIDataNode* fRoot = nullptr;
};
