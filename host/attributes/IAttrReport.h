#pragma once
#include "IPMUnknown.h"
#include "PMString.h"

class IComposeAdornments;
class ITextModel;

/// The host's text-attribute interface.
enum : uint32 { IID_IATTRREPORT = 0x232 };

/// How a text attribute takes part in composing and drawing its text (on the attribute's boss).
class IAttrReport : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IATTRREPORT);

    /// A description of the attribute for the user (the caller deletes it), or null.
    virtual PMString* CreateDescription() const = 0;
    /// Whether text runs with this attribute may be shared with runs that lack it when composing.
    virtual bool16 IsSharable() const = 0;
    /// What a change of the attribute needs: 0 nothing, 1 recomposition, 2 redrawing only.
    virtual int32 GetChangeImpact() const = 0;
    /// Extra width the attribute adds to its text.
    virtual int32 GetWidthImpact() const = 0;
    /// Whether the attribute belongs to paragraphs rather than characters.
    virtual bool16 IsParagraphAttribute() const = 0;
    /// Tells the composition what the attribute's text needs when it is drawn (its adornments).
    virtual void TellComposition(const ITextModel* model, int32 position, IComposeAdornments* composition) const = 0;
    /// The composition of the attribute's text was discarded.
    virtual void CompositionReset() = 0;
};
