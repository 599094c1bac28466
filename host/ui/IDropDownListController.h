#pragma once
#include "IPMUnknown.h"
#include "UIIDs.h"

/// The chosen entry of a list widget (-1: none). Choosing with notification broadcasts
/// kPopupChangeStateMessage on the widget's subject with protocol IID_ISTRINGLISTCONTROLDATA.
class IDropDownListController : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IDROPDOWNLISTCONTROLLER);

    /// Chooses an entry; an index outside the list chooses none.
    virtual void Select(int32 index, bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual int32 GetSelected() const = 0;
};
