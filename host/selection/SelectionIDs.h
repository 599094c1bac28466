#pragma once
#include "IDs.h"

/// IDs of the host's selection. Host-only numbers lie in 0x80-0x8F.
enum : uint32 {
    // Interfaces
    /// The view that shows a text selection (on the text-selection boss).
    IID_ISELECTIONVIEW = 0x17E,
    /// The selected page items (on the layout-selection boss).
    IID_ILAYOUTTARGET = 0x17F,
    /// The concrete parts of the current selection (on the abstract-selection boss).
    IID_IINTEGRATORTARGET = 0x19E,
    IID_ITEXTTARGET = 0x27E,
    IID_ITABLETARGET = 0xB617,
    IID_ITEXTINTABLEVIEW = 0x1052F,
    IID_ISELECTIONUTILS = 0x16103,
    IID_ISELECTIONMANAGER = 0x80,
    IID_ITEXTFOCUS = 0x81,
    /// Whether the selection lies in the front document (on the abstract-selection boss).
    IID_IFRONTSELECTIONSUITE = 0x82,
    /// Whether the selection is text in one table cell (an integrator suite on the abstract-selection boss).
    IID_ICELLTEXTSUITE = 0x1055A,
    /// Selecting the table cell that holds the selected text (on the abstract-selection boss).
    IID_ISELECTTEXTCELL = 0x1052E,

    // Boss classes
    /// The selection manager of a context and the abstract parts of the selection suites.
    kAbstractSelectionBoss = 0x80,
    /// The concrete selection of table cells.
    kTableSelectionBoss = 0x81,
    /// The concrete selection of text (a caret or a range, also inside a table cell).
    kTextSelectionBoss = 0x82,
    /// The concrete selection of page items.
    kLayoutSelectionBoss = 0x83,

    // Implementations
    kSelectionManagerImpl = 0x80,
    kIntegratorTargetImpl = 0x81,
    kTableSelectionTargetImpl = 0x82,
    kTextSelectionTargetImpl = 0x83,
    kTextFocusImpl = 0x84,
    kTextSelectionViewImpl = 0x85,
    kTextInTableViewImpl = 0x86,
    /// The table target of a text selection that lies in a table cell.
    kTextSelectionTableTargetImpl = 0x87,
    kSelectionUtilsImpl = 0x88,
    /// The library suite (ILibrarySuite) on the abstract selection.
    kLibrarySuiteASBImpl = 0x89,
    kLayoutSelectionTargetImpl = 0x8A,
    kCellTextSuiteImpl = 0x8B,
    kSelectTextCellImpl = 0x8C,
    kFrontSelectionSuiteImpl = 0x8D,
};

/// Selection extensions live in their own interface-ID space: a suite's extension is bound on a concrete
/// selection boss under its suite's interface ID with this bit set.
constexpr uint32 kSelectionExtensionIDBit = 0x80000000u;

/// The interface ID of the selection extension of a suite.
constexpr PMIID SelectionExtensionIID(PMIID suite)
{
    return PMIID(suite.Get() | kSelectionExtensionIDBit);
}
