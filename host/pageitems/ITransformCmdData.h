#pragma once
#include "PMMatrix.h"
#include "PageItemIDs.h"

/// Data of the transform command: a matrix in the parent's coordinates that follows each item's own
/// inner-to-parent matrix.
class ITransformCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITRANSFORMCMDDATA);
    virtual void SetTransform(const PMMatrix& m) = 0;
    virtual PMMatrix GetTransform() const = 0;
};
