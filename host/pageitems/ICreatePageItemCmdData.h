#pragma once
#include "PMMatrix.h"
#include "PMString.h"
#include "PageItemIDs.h"
#include "WideString.h"

/// Data of the create command: what kind of frame to make, where, and its content. The command's item
/// list names the parent (the document root or a group); after the command it names the new frame.
class ICreatePageItemCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICREATEPAGEITEMCMDDATA);

    enum Kind : int32 {
        /// An empty graphic frame.
        kEmptyFrame = 0,
        /// A frame with a multi-column item and a new story.
        kTextFrame = 1,
        /// A graphic frame with an image item.
        kImageFrame = 2,
        /// A graphic frame with a vector-graphic item (its image data names the file and its size).
        kVectorGraphicFrame = 3,
    };

    virtual void SetKind(Kind kind) = 0;
    virtual Kind GetKind() const = 0;
    /// The frame's bounds in the parent's coordinates.
    virtual void SetBounds(const PMRect& bounds) = 0;
    virtual PMRect GetBounds() const = 0;
    /// Text frames: the story's text (without its final CR) and the columns.
    virtual void SetText(const WideString& text) = 0;
    virtual WideString GetText() const = 0;
    virtual void SetColumns(int32 count, PMReal gutter) = 0;
    virtual int32 GetColumnCount() const = 0;
    virtual PMReal GetGutter() const = 0;
    /// Image and vector-graphic frames: the placed file.
    virtual void SetImage(const PMString& linkName, int32 pixelWidth, int32 pixelHeight) = 0;
    virtual PMString GetLinkName() const = 0;
    virtual int32 GetPixelWidth() const = 0;
    virtual int32 GetPixelHeight() const = 0;
};
