#pragma once
#include "GildensUIID.h"
#include "NodeID.h"

/// The identity of an attribute-tree node as the host's tree view passes it around: its code and key.
/// Nodes are ordered by code alone.
class GildenUINodeID : public NodeIDClass
{
public:
    enum { kNodeType = kGildenUINodeType };

    GildenUINodeID(const PMString& key, int32 code) : fKey(key), fCode(code) {}
    /// A new node identity (owned by the caller's NodeID).
    static NodeID_rv Create(const PMString& key, int32 code) { return NodeID(new GildenUINodeID(key, code)); }

    ~GildenUINodeID() override = default;
    NodeType GetNodeType() const override { return kNodeType; }
    int32 Compare(const NodeIDClass* other) const override;
    NodeIDClass* Clone() const override { return new GildenUINodeID(fKey, fCode); }
    void Read(IPMStream* stream) override;
    void Write(IPMStream* stream) const override;

    const PMString& GetKey() const { return fKey; }
    int32 GetCode() const { return fCode; }

private:
    PMString fKey;
    int32 fCode;
};
