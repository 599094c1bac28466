#pragma once
#include "IDs.h"

/// IDs of the host's tables. Host-only numbers lie in 0x70-0x7F, and those of table attributes in 0x150-0x15F.
enum : uint32 {
    // Interfaces
    IID_ITABLEMODEL = 0xB606,
    /// A table as a page item anchored in its story (ITableFrame).
    IID_ITABLEFRAME = 0xB62E,
    IID_ITABLEATTRACCESSOR = 0xB612,
    IID_IGRIDAREADATA = 0xB616,
    IID_ITABLECELLTHREAD = 0xB636,
    /// A script object that addresses table cells (ITableCellScriptTarget).
    IID_ITABLECELLSCRIPTTARGET = 0xB63A,
    IID_ITABLECOMMANDS = 0xB63B,
    IID_ITABLETEXT = 0xB64F,
    IID_ITABLETEXTCONTAINER = 0xB650,
    IID_ITABLEATTRMODIFIER = 0xB645,
    IID_ICOPYCELLSCMDDATA = 0xB655,
    /// Cell attributes and cell styles (ICellStyleUtils, on the utilities boss).
    IID_ICELLSTYLEUTILS = 0x20202,
    /// Table styles (ITableStyleUtils, on the utilities boss).
    IID_ITABLESTYLEUTILS = 0x20301,
    /// Table cells of script objects (ITableScriptUtils, on the utilities boss).
    IID_ITABLESCRIPTUTILS = 0x7A,

    // Boss classes
    kCopyCellsCmdBoss = 0xB69D,
    /// Sets the width of columns: IRealNumberData (width), IRangeData (columns), the table as item.
    kResizeColumnsCmdBoss = 0xB625,
    /// A table's frame: the page item through which the table is laid out in its story.
    kTableFrameBoss = 0x71,
    kTableModelBoss = 0x70,
    kTableAttrCmdBoss = 0x150,

    // Implementations
    kTableModelImpl = 0x70,
    kTableCommandsImpl = 0x71,
    kTableTextImpl = 0x72,
    kTableTextContainerImpl = 0x73,
    kTableThreadOwnerImpl = 0x74,
    kTableCellThreadImpl = 0x75,
    kGridAreaDataImpl = 0x76,
    kCopyCellsCmdDataImpl = 0x77,
    kCopyCellsCmdImpl = 0x78,
    kTableScriptUtilsImpl = 0x7A,
    kTableFrameImpl = 0x7B,
    kResizeColumnsCmdImpl = 0x7C,
    kTableAttrAccessorImpl = 0x150,
    kTableAttrModifierImpl = 0x151,
    kCellStyleUtilsImpl = 0x152,
    kTableStyleUtilsImpl = 0x153,
    kTableAttrCmdImpl = 0x154,

    // Error codes
    /// A grid address or area lies outside the table, or an area cannot be merged.
    kTableAreaError = 0x70,
};
