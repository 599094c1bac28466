#pragma once
#include "IPMUnknown.h"
#include "TableIDs.h"
#include "UIDRef.h"

class ITextModel;

/// The story that holds a table's text (on the table model).
class ITableTextContainer : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITABLETEXTCONTAINER);

    /// The story's text model (one reference), or null.
    virtual ITextModel* QueryTextModel() const = 0;
    virtual UIDRef GetTextModelRef() const = 0;
};
