#pragma once
#include "GraphicIDs.h"
#include "ICommand.h"

/// The second graphic-attribute utilities (on the utilities boss): commands that set whole attributes.
class IGraphicAttrCmdUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IGRAPHICATTRCMDUTILS);

    /// A command (one reference) that paints a rendering attribute (kGraphicStyleFillRenderingAttrBoss or
    /// kGraphicStyleStrokeRenderingAttrBoss) of the items with the swatch of a class and UID; null for
    /// another attribute class. The command fails when the UID names no swatch of that class in the items'
    /// database. The flags are the caller's options, kept on the command's data.
    virtual ICommand* CreateRenderingObjectCommand(ClassID attrClass, ClassID renderingClass, UID swatch,
                                                   const UIDList* items, bool16 flag1, bool16 flag2) const = 0;
    /// A command (one reference) that gives the items a copy of an attribute (any interface of a graphic
    /// attribute boss); null when it is none.
    virtual ICommand* CreateApplyAttributeCommand(const IPMUnknown* attr, const UIDList* items, int32 option,
                                                  bool16 flag) const = 0;
};
