#pragma once
#include "PMString.h"
#include "UIIDs.h"

/// The text a widget shows. Setting it with notification broadcasts kTextChangeStateMessage on the
/// widget's subject with this interface's ID as protocol. A drop-down list's text is its chosen entry.
class ITextControlData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTCONTROLDATA);

    virtual void SetString(const PMString& text, bool16 invalidate = kTrue, bool16 notifyOfChange = kTrue) = 0;
    virtual PMString GetString() const = 0;
};
