#pragma once
#include "IPMStream.h"
#include "PMString.h"

enum : uint32 {
    IID_IATTRIMPORTEXPORT = 0x63,
    /// Tagged-text attributes: the attribute classes that carry IAttrImportExport are providers of this
    /// service, so that tagged-text import finds them by tag.
    kTaggedTextAttrService = 0x67,
};

/// Tagged-text encodings of attribute values.
enum : int32 {
    kTaggedTextASCII = 1,
    kTaggedTextANSI = 2,
    kTaggedTextUnicode = 4,
};

/// Moves a text attribute through tagged text (on the attribute's boss): its tags and its value.
class IAttrImportExport : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IATTRIMPORTEXPORT);

    virtual PMString GetTagName() const = 0;
    virtual PMString GetShortTagName() const = 0;
    /// An import of tagged text begins.
    virtual void BeginImport() = 0;
    /// Sets the attribute from a tag's value: 0, or 1 when the value cannot be used.
    virtual int32 ImportValue(const PMString& value) = 0;
    /// The implementation that holds the attribute's value.
    virtual ImplementationID GetValueImplementation() const = 0;
    virtual ClassID GetAttributeClass() const = 0;
    /// Writes the attribute's value in an encoding (kTaggedTextASCII ...) to a writing stream.
    virtual void ExportValue(IPMStream* out, int32 encoding, void* options) const = 0;
};
