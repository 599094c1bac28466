#pragma once
#include "IPMUnknown.h"
#include "SelectionIDs.h"
#include "UIDRef.h"

/// The view that shows a text selection (on the text-selection boss); its boss also answers how the
/// selection lies in the view's text (ITextInTableView).
class ISelectionView : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISELECTIONVIEW);

    /// The story the view shows the selection in; gNull when nothing is selected.
    virtual UIDRef GetShownStory() const = 0;
};
