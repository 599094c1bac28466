#pragma once
#include "IDs.h"

/// IDs of the settings of text frames and of the commands that change them.
enum : uint32 {
    // Interfaces
    /// The column sizes of a text frame (ITextColumnSizer).
    IID_ITEXTCOLUMNSIZER = 0x256,
    /// The data of the change-number-of-columns command (IChangeColumnsCmdData).
    IID_ICHANGECOLUMNSCMDDATA = 0x2F0,
    /// The baseline grid of a text frame, and the data of its command (IBaselineFrameGridData).
    IID_IBASELINEFRAMEGRIDDATA = 0x2AE,
    /// The footnote settings of a text frame (IFootnoteFrameOptions), and the data of its command.
    IID_IFOOTNOTEFRAMEOPTIONS = 0xCA3E,
    IID_IFOOTNOTEFRAMEOPTIONSCMDDATA = 0xCA3F,
    /// Whether a frame ignores the text wrap of others (ITextInsetOptions), and the data of its command.
    IID_ITEXTINSETOPTIONS = 0x370D,
    /// The text insets of a frame and of the text frame it holds (TextInset), and the data of its command.
    IID_ITEXTINSET = 0x370C,

    // Boss classes: commands
    kChangeNumberOfColumnsCmdBoss = 0x267,
    kSetFirstLineCmdBoss = 0x28F,
    kSetFrameMinFirstLineOffsetCmdBoss = 0x2BC,
    kSetFrameVertJustifyCmdBoss = 0x299,
    kSetMaxVJInterParaSpaceCmdBoss = 0x29B,
    kSetBaselineFrameGridCmdBoss = 0xCA0F,
    kSetFootnoteFrameOptionsCmdBoss = 0x27A,
    kSetIgnoreWrapCmdBoss = 0x3716,
    kSetAutoSizeUseMinHeightCmdBoss = 0xCA65,
    kSetAutoSizeMinHeightCmdBoss = 0xCA66,
    kSetAutoSizeUseMinWidthCmdBoss = 0xCA67,
    kSetAutoSizeMinWidthCmdBoss = 0xCA68,
    kSetAutoSizeDimensionCmdBoss = 0xCA69,
    kSetAutoSizeNoLineBreaksCmdBoss = 0xCA6A,
    kSetAutoSizeReferencePointCmdBoss = 0xCA6B,

    // Implementations (host-only numbers 0x3C0-0x3CF)
    kTextColumnSizerImpl = 0x3C0,
    kChangeColumnsCmdDataImpl = 0x3C1,
    kChangeNumberOfColumnsCmdImpl = 0x3C2,
    kSetTextFrameOptionCmdImpl = 0x3C3,
    kBaselineFrameGridDataImpl = 0x3C4,
    kSetBaselineFrameGridCmdImpl = 0x3C5,
    kFootnoteFrameOptionsImpl = 0x3C6,
    kSetFootnoteFrameOptionsCmdImpl = 0x3C7,
    kTextInsetOptionsImpl = 0x3C8,
    kSetIgnoreWrapCmdImpl = 0x3C9,
    kTextFrameInsetImpl = 0x3CA,

    // Error codes
    /// A text-frame setting out of its range, or a command given no text frame.
    kTextFrameSettingError = 0x3C0,
};
