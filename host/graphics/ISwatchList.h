#pragma once
#include "GraphicIDs.h"
#include "PMString.h"
#include "UID.h"

/// The swatches of a document (on its workspace) or of a library (on its root), by name.
class ISwatchList : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISWATCHLIST);

    virtual int32 GetSwatchCount() const = 0;
    virtual UID GetNthSwatchUID(int32 n) const = 0;
    /// The swatch of a name (kInvalidUID when none).
    virtual UID FindByName(const PMString& name) const = 0;

    /// Host use (commands).
    virtual void AddSwatch(UID swatch) = 0;
    virtual void RemoveSwatch(UID swatch) = 0;
};
