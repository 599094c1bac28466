#pragma once
#include "PMString.h"

#include <memory>

class IPMStream;

/// The kind of a node identity (a plug-in's own number; 0 for none).
typedef int32 NodeType;
constexpr NodeType kInvalidNodeType = 0;

/// The implementation base of a node identity: what a tree view's node is to the plug-in that shows it.
class PUBLIC_DECL NodeIDClass
{
public:
    virtual ~NodeIDClass();
    virtual NodeType GetNodeType() const = 0;
    /// Orders two nodes of this type: 1 when this one is greater, 0 when equal, -1 when smaller.
    virtual int32 Compare(const NodeIDClass* other) const = 0;
    virtual NodeIDClass* Clone() const = 0;
    virtual void Read(IPMStream* stream) = 0;
    virtual void Write(IPMStream* stream) const = 0;
    virtual PMString GetDescription() const;
};

/// A node identity: owns one NodeIDClass (or none, the invalid node). Copies clone it.
class PUBLIC_DECL NodeID
{
public:
    NodeID() = default;
    /// Takes over the object.
    NodeID(NodeIDClass* node) : fNode(node) {}
    NodeID(const NodeID& other) : fNode(other.fNode ? other.fNode->Clone() : nullptr) {}
    NodeID(NodeID&&) noexcept = default;
    NodeID& operator=(const NodeID& other)
    {
        if (this != &other)
            fNode.reset(other.fNode ? other.fNode->Clone() : nullptr);
        return *this;
    }
    NodeID& operator=(NodeID&&) noexcept = default;

    bool IsValid() const { return fNode != nullptr; }
    NodeType GetNodeType() const { return fNode ? fNode->GetNodeType() : kInvalidNodeType; }
    /// The node's object (borrowed), null for the invalid node.
    NodeIDClass* Get() const { return fNode.get(); }
    NodeIDClass* operator->() const { return fNode.get(); }

private:
    std::unique_ptr<NodeIDClass> fNode;
};

/// Equal when both are invalid, or both have the same type and compare equal.
PUBLIC_DECL bool operator==(const NodeID& a, const NodeID& b);
inline bool operator!=(const NodeID& a, const NodeID& b)
{
    return !(a == b);
}

/// What an adapter returns: a node identity the caller owns.
typedef NodeID NodeID_rv;

/// The node above the root, and the answer for a node that is not there.
PUBLIC_DECL extern const NodeID kInvalidNodeID;

/// A node's own class, when it is of the type T declares (T::kNodeType); null otherwise.
template <class T>
T* NodeIDCast(const NodeID& node)
{
    return node.GetNodeType() == T::kNodeType ? static_cast<T*>(node.Get()) : nullptr;
}
