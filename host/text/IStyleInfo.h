#pragma once
#include "AttributeBossList.h"
#include "PMString.h"
#include "TextIDs.h"
#include "UID.h"

/// The kinds of style; each kind is a boss class of its own.
enum StyleKind : int32 { kParagraphStyle = 0, kCharacterStyle = 1, kTableStyle = 2, kCellStyle = 3 };

/// A named style (persistent, in a document's database): the style it is based on and the attributes it
/// sets itself. A style shows its own attributes over those of the styles it is based on; the default
/// style of its kind (see IStyleTable) is based on nothing.
class IStyleInfo : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISTYLEINFO);

    virtual StyleKind GetKind() const = 0;
    virtual PMString GetName() const = 0;
    virtual void SetName(const PMString& name) = 0;
    /// The parent style (kInvalidUID for none).
    virtual UID GetBasedOn() const = 0;
    virtual void SetBasedOn(UID parent) = 0;
    /// The style's own attributes (a copy).
    virtual AttributeBossList GetAttributes() const = 0;
    /// Replaces the style's own attributes (the style keeps copies).
    virtual void SetAttributes(const AttributeBossList& attrs) = 0;
};
