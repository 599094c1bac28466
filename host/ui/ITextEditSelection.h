#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

/// The selected range of an edit box's text (a caret when start equals end), in characters. Setting the
/// box's text puts the caret at its end.
class ITextEditSelection : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTEDITSELECTION);

    /// Selects a range; both ends are kept within the text.
    virtual void Select(int32 start, int32 end) = 0;
    virtual int32 GetSelectionStart() const = 0;
    virtual int32 GetSelectionEnd() const = 0;
};
