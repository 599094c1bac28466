#pragma once
#include "IDs.h"

/// IDs of the host's page items. Host-only numbers lie in 0xB0-0xBF.
enum : uint32 {
    // Interfaces
    IID_IHIERARCHY = 0x2C04,
    IID_IGEOMETRY = 0x16C8,
    /// The text frame of a multi-column item: its story and column options.
    IID_IMULTICOLUMNTEXTFRAME = 0xCA12,
    /// Text-frame look-ups (on the utilities boss).
    IID_ITEXTFRAMEUTILS = 0x28B,
    /// Page-item kind tests (on the utilities boss).
    IID_IPAGEITEMTYPEUTILS = 0x2C38,
    /// Transform utilities (on the utilities boss): rotation and shear angles of items, transforming items.
    IID_ITRANSFORMUTILS = 0x2C59,
    /// What a frame holds (IGraphicFrameData).
    IID_IGRAPHICFRAMEDATA = 0x2C07,
    /// The placed image of an image item.
    IID_IIMAGEDATA = 0xB0,
    IID_ICREATEPAGEITEMCMDDATA = 0xB1,
    IID_ITRANSFORMCMDDATA = 0xB2,

    // Boss classes
    /// The content item of a text frame: it holds the story and the column options.
    kMultiColumnItemBoss = 0x6601,
    /// The content item of a graphic frame that shows an image.
    kImageItemBoss = 0x1702,
    /// The content item of a graphic frame that shows a placed vector graphic (a page-description file).
    kVectorGraphicItemBoss = 0x2501,
    /// A frame (spline): empty, or the parent of a text or image content item.
    kSplineItemBoss = 0xB0,
    kGroupItemBoss = 0xB1,
    kDeleteCmdBoss = 0xF02,
    kCreatePageItemCmdBoss = 0xB2,
    kGroupCmdBoss = 0xB3,
    kTransformPageItemsCmdBoss = 0xB4,

    // Implementations
    kHierarchyImpl = 0xB0,
    kGeometryImpl = 0xB1,
    kMultiColumnTextFrameImpl = 0xB2,
    kImageDataImpl = 0xB3,
    kTextFrameUtilsImpl = 0xB4,
    kPageItemTypeUtilsImpl = 0xB5,
    kDeleteCmdImpl = 0xB6,
    kCreatePageItemCmdImpl = 0xB7,
    kGroupCmdImpl = 0xB8,
    kTransformPageItemsCmdImpl = 0xB9,
    kCreatePageItemCmdDataImpl = 0xBA,
    kTransformCmdDataImpl = 0xBB,
    /// The script object of a page item (IScript).
    kPageItemScriptImpl = 0xBC,
    kGraphicFrameDataImpl = 0xBD,
};
