#pragma once
#include "AttributeBossList.h"
#include "GraphicIDs.h"

/// Data of the command that sets graphic attributes on items: the attributes and the caller's options.
class IGraphicAttrCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IGRAPHICATTRCMDDATA);

    virtual void Set(const AttributeBossList& attrs, int32 option, bool16 flag) = 0;
    virtual const AttributeBossList& GetAttributes() const = 0;
    virtual int32 GetOption() const = 0;
    virtual bool16 GetFlag() const = 0;
};
