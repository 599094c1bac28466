#pragma once
#include "K2Vector.h"
#include "PMTypes.h"

/// The vocabulary of style-attribute codes: the 115 codes a package can pass, how they nest under the three
/// roots (object, text and table style), the display key of each node and the order the nodes are shown in.
/// The codes are stored in package data, so their numbers never change. A code list is never checked
/// against the tree: a code the tree lacks is carried like any other.
namespace AttributeCodeTree {

/// The parent of a root.
constexpr int32 kNoParent = -1;

/// One node: its code, its parent's code and its display key (a translatable key; keys are shared by
/// several nodes, the code alone identifies a node).
struct Node
{
    int32 code;
    int32 parent;
    const char* key;
};

/// The nodes in display order: every parent before its children, children in the order they are shown.
const Node* Nodes();
int32 CountNodes();

/// The node of a code; null when the tree has none.
const Node* Find(int32 code);
bool16 Contains(int32 code);
/// True for a node with children.
bool16 IsGroup(int32 code);
/// The codes of the roots, in display order.
K2Vector<int32> GetRoots();
/// The codes of a node's children, in display order (empty for a leaf or a code outside the tree).
K2Vector<int32> GetChildren(int32 code);
/// A node's code followed by every code below it, in display order: what ticking the node stores. Empty
/// for a code outside the tree.
K2Vector<int32> GetSubtree(int32 code);
/// The code of a node's root; kNoParent for a code outside the tree.
int32 GetRoot(int32 code);

} // namespace AttributeCodeTree
