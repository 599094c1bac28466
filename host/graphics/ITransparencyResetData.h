#pragma once
#include "GraphicIDs.h"
#include "IPMUnknown.h"

/// Data of the commands that set an item's object transparency (IID_IOBJECTTRANSPARENCYRESETDATA), drop
/// shadow (IID_IDROPSHADOWRESETDATA) or feather (IID_IFEATHERRESETDATA) back to given values: the opacity
/// (object transparency only), the mode (the blend mode, or the effect's mode, 0 being off), the scope
/// (1 object, 2 stroke, 3 fill, 4 text) and whether the kind's other settings in that scope go back to
/// their defaults (not 0: yes).
class ITransparencyResetData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IOBJECTTRANSPARENCYRESETDATA);

    virtual void SetOpacity(PMReal opacity) = 0;
    virtual void SetMode(int32 mode) = 0;
    virtual void SetScope(int32 scope) = 0;
    virtual void SetResetOthers(int32 reset) = 0;
    virtual PMReal GetOpacity() const = 0;
    virtual int32 GetMode() const = 0;
    virtual int32 GetScope() const = 0;
    virtual int32 GetResetOthers() const = 0;
};
