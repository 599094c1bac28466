#pragma once
#include "PageItemIDs.h"
#include "UIDRef.h"

/// A node of the page-item tree of a database: its parent and its children in stacking order (index 0 at
/// the back). The document root is the tree's top; a library item is the top of its own page items.
class IHierarchy : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IHIERARCHY);

    /// The class of the boss that carries this node.
    virtual ClassID GetClass() const = 0;
    /// The parent's UID (kInvalidUID at the top).
    virtual UID GetParentUID() const = 0;
    /// The parent's node (one reference), or null at the top.
    virtual IHierarchy* QueryParent() const = 0;
    virtual int32 GetChildCount() const = 0;
    /// The UID of the child at an index (kInvalidUID out of range).
    virtual UID GetChildUID(int32 index) const = 0;
    /// The node of the child at an index (one reference), or null.
    virtual IHierarchy* QueryChild(int32 index) const = 0;
    /// Index of a child, -1 when it is not a child.
    virtual int32 GetChildIndex(UID child) const = 0;
    /// The top of the tree this node belongs to (itself at the top).
    virtual UID GetRootUID() const = 0;

    /// Host use (commands): links a child at an index (appends past the end) and sets its parent.
    virtual void AddChild(UID child, int32 index = -1) = 0;
    /// Host use (commands): unlinks a child and clears its parent.
    virtual void RemoveChild(UID child) = 0;
    /// Host use: sets the parent without linking (copying trees).
    virtual void SetParentUID(UID parent) = 0;
    /// Host use: forgets every child without touching them (copying trees).
    virtual void ClearChildren() = 0;
};
