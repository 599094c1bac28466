#pragma once
#include "PageItemIDs.h"
#include "UIDRef.h"

/// Page-item kind tests on the utilities boss.
class IPageItemTypeUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IPAGEITEMTYPEUTILS);

    virtual bool16 IsGroup(const UIDRef& item) const = 0;
    /// A frame whose content is an image item.
    virtual bool16 IsGraphicFrame(const UIDRef& item) const = 0;
    /// A frame whose content is a multi-column item.
    virtual bool16 IsTextFrame(const UIDRef& item) const = 0;
    /// Any object with a place in the page-item tree other than its top.
    virtual bool16 IsPageItem(const UIDRef& item) const = 0;
    /// True when a frame's IGraphicFrameData (any interface of it) is that of a text frame.
    virtual bool16 IsTextFrameData(const IPMUnknown* frameData) const = 0;
};
