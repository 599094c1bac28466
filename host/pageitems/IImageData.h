#pragma once
#include "PMString.h"
#include "PageItemIDs.h"

/// The image that an image item shows: the linked file's name and its size in pixels.
class IImageData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IIMAGEDATA);

    virtual PMString GetLinkName() const = 0;
    virtual int32 GetPixelWidth() const = 0;
    virtual int32 GetPixelHeight() const = 0;
    /// Host use (commands): changes the item (PreDirty). Negative sizes count as 0.
    virtual void Set(const PMString& linkName, int32 pixelWidth, int32 pixelHeight) = 0;
};
