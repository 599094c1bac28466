#pragma once
#include "IPMUnknown.h"
#include "TextFrameIDs.h"

/// A text frame's footnote settings (on multi-column items, IID_IFOOTNOTEFRAMEOPTIONS), also the data of the
/// command that sets them (kSetFootnoteFrameOptionsCmdBoss, IID_IFOOTNOTEFRAMEOPTIONSCMDDATA).
class IFootnoteFrameOptions : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IFOOTNOTEFRAMEOPTIONS);

    /// Whether the frame's own settings override the document's.
    virtual bool16 GetEnableOverrides() const = 0;
    /// Whether footnotes span every column of the frame.
    virtual bool16 GetSpanColumns() const = 0;
    /// Space between footnotes; not negative.
    virtual PMReal GetSpaceBetween() const = 0;
    /// Space above the first footnote; not negative.
    virtual PMReal GetSpaceBefore() const = 0;

    virtual void SetEnableOverrides(bool16 on) = 0;
    virtual void SetSpanColumns(bool16 on) = 0;
    /// Negative or non-finite values are refused (false, nothing changes).
    virtual bool16 SetSpaceBetween(PMReal space) = 0;
    virtual bool16 SetSpaceBefore(PMReal space) = 0;
};
