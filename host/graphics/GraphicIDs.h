#pragma once
#include "IDs.h"

/// IDs of the host's graphic attributes of page items: graphic styles, swatches and gradients,
/// transparency, object styles, text insets and wrap, fitting, transforms, constraints, export options,
/// animation and media. Host-only numbers lie in 0x1BA-0x1EF; the graphic attribute classes of the
/// attribute table lie in 0x6E40-0x6E9F.
enum : uint32 {
    // Interfaces on page items
    /// The graphic attributes of an item (GraphicStyleDescriptor).
    IID_IGRAPHICSTYLEDESCRIPTOR = 0x6E02,
    /// The look-ups that complete graphic values of an item (IGraphicStyleLookup).
    IID_IGRAPHICSTYLELOOKUP = 0x6E03,
    IID_ITEXTWRAP = 0x3703,
    IID_IOBJECTSTYLEREF = 0x1B908,
    IID_IEXPORTOPTIONS = 0x2C75,
    IID_IFRAMEFITTINGOPTIONS = 0x1C0,
    IID_IOBJECTCONSTRAINTS = 0x1C1,
    IID_IANIMATIONDATA = 0x1C2,
    IID_IMEDIADATA = 0x14017,
    IID_IMEDIAENTRIES = 0x1401E,
    IID_IMEDIASETTINGS = 0x14008,
    /// Marks an item that can carry an animation (what the item search looks for).
    IID_IANIMATIONTARGET = 0x1453B,
    /// Marks an item that is a page item of the layout (what the item search looks for from geometry).
    IID_ILAYOUTITEMMARK = 0x1450C,

    // Interfaces on graphic attributes, swatches and styles
    /// The value of a graphic attribute (IGraphicAttrValue).
    IID_IGRAPHICATTRVALUE = 0x5A02,
    IID_ISWATCH = 0x1C3,
    IID_IGRADIENT = 0x1C4,
    IID_ISWATCHLIST = 0x1C5,
    IID_IOBJECTSTYLEINFO = 0x1B90F,
    IID_IOBJECTSTYLELIST = 0x1B909,
    /// The reference point of transforms (IReferencePointSuite, on the abstract selection).
    IID_IREFERENCEPOINTSUITE = 0x1F8,
    /// The session's reference-point setting (IReferencePointData, on the session's workspace).
    IID_IREFERENCEPOINTDATA = 0x1C7,

    // Utilities (on the utilities boss)
    IID_IGRAPHICATTRIBUTEUTILS = 0x16D9,
    IID_IGRAPHICATTRCMDUTILS = 0x16DA,
    IID_ITRANSPARENCYUTILS = 0x10818,
    IID_IGEOMETRYUTILS = 0x2C5A,
    IID_IFRAMEFITTINGUTILS = 0x2C56,
    IID_IOBJECTCONSTRAINTUTILS = 0x1408,
    IID_IOBJECTSTYLEUTILS = 0x1B90A,
    IID_IOBJECTSTYLEAPPLYUTILS = 0x1B90C,
    IID_IREFERENCEPOINTUTILS = 0x1610D,
    IID_IANIMATIONUTILS = 0x20533,
    IID_IANIMATIONTIMINGUTILS = 0x20537,
    IID_IITEMSEARCHUTILS = 0x14532,
    IID_IMEDIAUTILS = 0x14007,
    /// The second attribute utilities: completing attribute values (IAttributeValueUtils).
    IID_IATTRIBUTEVALUEUTILS = 0x14534,

    // Command data
    IID_IGRAPHICATTRCMDDATA = 0x1C6,
    IID_IOBJECTTRANSPARENCYRESETDATA = 0x10807,
    IID_IDROPSHADOWRESETDATA = 0x10805,
    IID_IFEATHERRESETDATA = 0x10806,
    IID_ITEXTWRAPMODEDATA = 0x3705,
    IID_ITEXTWRAPSIDEDATA = 0x3706,
    IID_ITEXTWRAPOFFSETSDATA = 0x3708,
    IID_ITEXTWRAPCONTOURDATA = 0x373F,
    IID_IANIMATIONTIMINGDATA = 0x20536,
    IID_IMEDIASETTINGSDATA = 0x14011,

    // Boss classes
    kGradientBoss = 0x5503,
    kColorSwatchBoss = 0x1C0,
    kObjectStyleBoss = 0x1B90B,
    /// Graphic attribute bosses are the attribute table's classes; these two are named by the commands
    /// that set rendering objects.
    kGraphicStyleStrokeRenderingAttrBoss = 0x6E64,
    kGraphicStyleFillRenderingAttrBoss = 0x6E68,
    /// The stroke's dash pattern, passed with every graphic style.
    kGraphicStyleDashPatternAttrBoss = 0x5A35,
    kApplyGraphicAttrCmdBoss = 0x1C1,
    kCreateSwatchCmdBoss = 0x1C2,
    kApplyTransparencyCmdBoss = 0x1C3,
    kResetObjectTransparencyCmdBoss = 0x10810,
    kResetDropShadowCmdBoss = 0x1080E,
    kResetFeatherCmdBoss = 0x1080F,
    kSetTextInsetCmdBoss = 0x370E,
    kSetTextWrapModeCmdBoss = 0x3704,
    kSetTextWrapSideCmdBoss = 0x3705,
    kSetTextWrapOffsetsCmdBoss = 0x3706,
    kSetTextWrapContourCmdBoss = 0x372D,
    kApplyFrameFittingCmdBoss = 0x1C4,
    kCreateObjectStyleCmdBoss = 0x1B90D,
    kApplyObjectStyleCmdBoss = 0x1B90E,
    kSetGeometryCmdBoss = 0x1C5,
    kAddAnimationTimingCmdBoss = 0x20536,
    kSetMediaSettingsCmdBoss = 0x1400F,
    kMediaItemBoss = 0x1C7,

    // Implementations
    kGraphicAttrValueImpl = 0x1C0,
    kGraphicStyleDescriptorImpl = 0x1C1,
    kGraphicStyleLookupImpl = 0x1C2,
    kSwatchImpl = 0x1C3,
    kGradientImpl = 0x1C4,
    kSwatchListImpl = 0x1C5,
    kGraphicAttributeUtilsImpl = 0x1C6,
    kGraphicAttrCmdUtilsImpl = 0x1C7,
    kApplyGraphicAttrCmdImpl = 0x1C8,
    kCreateSwatchCmdImpl = 0x1C9,
    kTransparencyUtilsImpl = 0x1CB,
    kApplyTransparencyCmdImpl = 0x1CC,
    kResetTransparencyCmdImpl = 0x1CD,
    kResetTransparencyDataImpl = 0x1CE,
    kTextInsetImpl = 0x1CF,
    kSetTextInsetCmdImpl = 0x1D1,
    kTextWrapImpl = 0x1D2,
    kTextWrapDataImpl = 0x1D3,
    kSetTextWrapCmdImpl = 0x1D4,
    kFrameFittingOptionsImpl = 0x1D5,
    kFrameFittingUtilsImpl = 0x1D6,
    kApplyFrameFittingCmdImpl = 0x1D7,
    kObjectConstraintsImpl = 0x1D8,
    kObjectConstraintUtilsImpl = 0x1D9,
    kExportOptionsImpl = 0x1DA,
    kObjectStyleRefImpl = 0x1DB,
    kObjectStyleInfoImpl = 0x1DC,
    kObjectStyleListImpl = 0x1DD,
    kObjectStyleUtilsImpl = 0x1DE,
    kCreateObjectStyleCmdImpl = 0x1DF,
    kApplyObjectStyleCmdImpl = 0x1E0,
    kTransformUtilsImpl = 0x1E1,
    kGeometryUtilsImpl = 0x1E2,
    kSetGeometryCmdImpl = 0x1E3,
    kReferencePointDataImpl = 0x1E4,
    kReferencePointSuiteImpl = 0x1E5,
    kAnimationDataImpl = 0x1E6,
    kAnimationUtilsImpl = 0x1E7,
    kItemSearchUtilsImpl = 0x1E8,
    kAddAnimationTimingCmdImpl = 0x1E9,
    kMediaDataImpl = 0x1EA,
    kMediaUtilsImpl = 0x1EB,
    kSetMediaSettingsCmdImpl = 0x1EC,
    kMarkerImpl = 0x1ED,
    kAnimationTimingUtilsImpl = 0x1EE,
    kAnimationTimingDataImpl = 0x1BD,
    kMediaEntriesImpl = 0x1BC,
    kMediaSettingsImpl = 0x1BB,
    kMediaSettingsDataImpl = 0x1BA,
    kGraphicAttrCmdDataImpl = 0x1EF,
    kTextWrapOffsetsDataImpl = 0x1CA,
    kReferencePointUtilsImpl = 0x1BE,
    kObjectStyleApplyUtilsImpl = 0x1BF,
    kAttributeValueUtilsImpl = 0x1D0,

    // Error codes
    /// A graphic value that does not fit its attribute (a swatch of the wrong kind, a reference to
    /// nothing, a value of another type).
    kGraphicAttrError = 0x1C0,
};
