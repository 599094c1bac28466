#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"
#include "TextRange.h"
#include "UIDRef.h"

class ITextFocus;
class ITextModel;

/// The selected text (on the text-selection boss): a caret or a range of one story.
class ITextTarget : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTTARGET);

    /// The selection's story; gNull when none.
    virtual UIDRef GetTextModel() const = 0;
    /// The selected range (an insertion point for a caret).
    virtual RangeData GetRange() const = 0;
    /// The focus of the selection (one reference); null when no story is selected.
    virtual ITextFocus* QueryTextFocus() const = 0;
};
