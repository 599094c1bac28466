#pragma once
#include "GraphicAttributeTable.h"
#include "UIDList.h"

#include <vector>

class GraphicStyleDescriptor;
class IGraphicStyleLookup;

/// The transparency and effects of page items (on the utilities boss). Each effect kind has its
/// attributes (GraphicAttributeTable::TransparencyEntries), held per scope under a key.
class ITransparencyUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITRANSPARENCYUTILS);

    /// One transparency value of a key, with its value kind (the type's number).
    struct Record
    {
        int32 key = 0;
        int32 kind = 0;
        GraphicValue value;
    };

    // Object-scope getters (the default when the item does not set it; 0 without a descriptor).
    virtual int32 GetBlendMode(const GraphicStyleDescriptor* d) const = 0;
    virtual PMReal GetOpacity(const GraphicStyleDescriptor* d) const = 0;
    /// The drop shadow's and the feather's mode: 0 is off.
    virtual int32 GetDropShadowMode(const GraphicStyleDescriptor* d) const = 0;
    virtual int32 GetFeatherMode(const GraphicStyleDescriptor* d) const = 0;

    /// Copy every attribute of the object transparency, the drop shadow or the feather in a scope from the
    /// item of the look-up to the targets (one command each); the command's error code.
    virtual ErrorCode CopyObjectTransparency(const IGraphicStyleLookup* source, const UIDList& targets,
                                             int32 scope) const = 0;
    virtual ErrorCode CopyDropShadow(const IGraphicStyleLookup* source, const UIDList& targets, int32 scope) const = 0;
    virtual ErrorCode CopyFeather(const IGraphicStyleLookup* source, const UIDList& targets, int32 scope) const = 0;

    /// The key of an attribute ID in a scope (0 when either is unknown).
    virtual int32 MakeKey(int32 id, int32 scope) const = 0;
    /// The value kind of a key (GraphicValueType as a number, 0 to 15); -1 for an unknown key.
    virtual int32 GetValueKind(int32 key) const = 0;
    /// Reads a key's value from an item's style; kGraphicAttrError for an unknown key or no descriptor.
    virtual ErrorCode ReadValue(int32 key, Record* record, const GraphicStyleDescriptor* d) const = 0;
    /// Writes records to the targets with one command; with resetKinds not 0, the effect kinds the
    /// records touch are first set back to their defaults in the scopes they touch; with scope not 0 every
    /// record is written into that scope instead of its own. The command's error code; kGraphicAttrError
    /// for a record whose value does not fit its key.
    virtual ErrorCode WriteValues(const std::vector<Record>& records, const UIDList& targets, int32 resetKinds,
                                  int32 scope) const = 0;
};
