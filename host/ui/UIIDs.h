#pragma once
#include "IDs.h"

struct WidgetIDSpace;
struct ActionIDSpace;
/// The ID of a widget within its dialog or panel.
typedef IDValue<WidgetIDSpace> WidgetID;
/// The ID of a menu action.
typedef IDValue<ActionIDSpace> ActionID;

/// IDs of the host's user interface. Host-only numbers lie in 0x90-0xAF and 0x180-0x19D.
enum : uint32 {
    // Interfaces
    IID_IDIALOGMGR = 0x11C,
    IID_ICONTROLVIEW = 0x601,
    IID_ITEXTCONTROLDATA = 0x603,
    IID_IPANELCONTROLDATA = 0x607,
    /// The enclosing widgets of a widget (IWidgetParent, on every widget).
    IID_IWIDGETPARENT = 0x60B,
    IID_IWINDOW = 0x611,
    IID_IWINDOWFOCUS = 0x627,
    IID_ITRISTATECONTROLDATA = 0x62B,
    IID_ITEXTEDITSELECTION = 0x62F,
    IID_IDROPDOWNLISTCONTROLLER = 0x636,
    IID_ISTRINGLISTCONTROLDATA = 0x637,
    /// The rows of a tree view (ITreeViewMgr, on the tree view widget).
    IID_ITREEVIEWMGR = 0x66B,
    /// The node a tree row shows (ITreeNodeIDData, on every row).
    IID_ITREENODEIDDATA = 0x671,
    /// The nodes of a tree and how they nest (ITreeViewHierarchyAdapter, a plug-in's, on the tree view).
    IID_ITREEVIEWHIERARCHYADAPTER = 0x673,
    /// Shortcut texts (IShortcutUtils, on the utilities boss).
    IID_ISHORTCUTUTILS = 0x1610B,
    /// A start and an end (the caret range a dialog remembers).
    IID_ISTARTENDDATA = 0x1015,
    IID_IACTIONCOMPONENT = 0xD201,
    /// The pressed key (IKeyEventInfo, on the menu manager).
    IID_IKEYEVENTINFO = 0xD203,
    /// Context menus (IContextMenuMgr, on the menu manager).
    IID_ICONTEXTMENUMGR = 0xD204,
    /// The selected rows of a list (IListSelection, on an item list).
    IID_ILISTSELECTION = 0x630,
    /// The view of a window (IWindowUtils, on the utilities boss).
    IID_IWINDOWUTILS = 0x681,
    /// The library a library panel shows (ILibraryView, on the panel).
    IID_ILIBRARYVIEW = 0x8601,
    /// The item a row of a library panel shows (ILibraryItemRow).
    IID_ILIBRARYITEMROW = 0x8608,
    /// The context of shortcuts (IShortcutContext, on the front view).
    IID_ISHORTCUTCONTEXT = 0x2201,
    /// A save-file dialog (ISaveFileDialog).
    IID_ISAVEFILEDIALOG = 0xE0E,
    /// The application's panels (IPanelMgr).
    IID_IPANELMGR = 0x180,
    /// An action filter (IActionFilter, on the providers of kActionFilterService).
    IID_IACTIONFILTER = 0x181,
    IID_IACTIVECONTEXT = 0x90,
    IID_IAPPLICATION = 0x91,
    IID_IEVENTHANDLER = 0x95,
    IID_IDIALOGCONTROLLER = 0x96,
    IID_IDIALOG = 0x97,
    IID_IACTIONMANAGER = 0x99,
    /// The maker of a tree's rows (ITreeViewWidgetMgr, a plug-in's, on the tree view).
    IID_ITREEVIEWWIDGETMGR = 0x9A,

    // Boss classes (a plug-in's dialog or widget class names one of these as its parent)
    kDialogBoss = 0x91,
    kDialogPanelBoss = 0x92,
    kPanelWidgetBoss = 0x93,
    kButtonWidgetBoss = 0x94,
    kStaticTextWidgetBoss = 0x95,
    kEditBoxWidgetBoss = 0x96,
    kComboBoxWidgetBoss = 0x97,
    kDropDownListWidgetBoss = 0xA0,
    kRadioButtonWidgetBoss = 0xA1,
    kCheckBoxWidgetBoss = 0xA2,
    /// A tree view: its rows are the widgets of its panel, in display order. A plug-in's tree class adds the
    /// hierarchy adapter and the widget manager.
    kTreeViewWidgetBoss = 0xA3,
    /// A row of a tree view (a panel that knows its node).
    kTreeNodeWidgetBoss = 0xA4,
    /// The expander of a tree row: selected while the row's node is expanded; clicking it expands or
    /// collapses the node.
    kTreeExpanderWidgetBoss = 0xA5,
    /// An object-library panel, its item lists and their rows (see IPanelMgr).
    kLibraryPanelBoss = 0x180,
    kLibraryItemListBoss = 0x181,
    kLibraryItemRowBoss = 0x182,
    /// The host's save-file dialog.
    kSaveFileDialogBoss = 0xE12,
    /// The host's own action component: it carries out the host's actions, such as the key action.
    kHostActionComponentBoss = 0x1D31F,

    // Services
    /// Action filters: the host shows every action it registers to each provider's IActionFilter.
    kActionFilterService = 0x180,

    // Changes broadcast by widgets
    /// A button, radio button or check box became selected (protocol IID_ITRISTATECONTROLDATA).
    kTrueStateMessage = 0x768,
    /// It became unselected.
    kFalseStateMessage = 0x767,
    /// It became mixed (neither selected nor unselected).
    kMixedStateMessage = 0xAB,
    kTextChangeStateMessage = 0xAA,
    /// The chosen entry of a list changed (protocol IID_ISTRINGLISTCONTROLDATA).
    kPopupChangeStateMessage = 0x775,

    // Implementations
    kApplicationImpl = 0x90,
    kActiveContextImpl = 0x91,
    kDialogMgrImpl = 0x92,
    kActionManagerImpl = 0x93,
    kDialogImpl = 0x94,
    kWindowImpl = 0x95,
    kWindowFocusImpl = 0x96,
    kControlViewImpl = 0x97,
    kPanelControlDataImpl = 0x98,
    kTriStateControlDataImpl = 0x99,
    kTextControlDataImpl = 0x9A,
    kDropDownTextControlDataImpl = 0x9B,
    kStringListControlDataImpl = 0x9C,
    kDropDownListControllerImpl = 0x9D,
    kComboBoxListControllerImpl = 0x9E,
    kTextEditSelectionImpl = 0x9F,
    kEditBoxEventHandlerImpl = 0xA0,
    kStartEndDataImpl = 0xA1,
    /// The observer of the plain dialog panel (OK and Cancel).
    kPlainDialogObserverImpl = 0xA2,
    kWidgetParentImpl = 0xA3,
    /// The view of the active context (IControlView on the session).
    kActiveViewImpl = 0xA4,
    kTreeViewMgrImpl = 0xA5,
    kTreeNodeIDDataImpl = 0xA6,
    kExpanderControlDataImpl = 0xA7,
    kShortcutUtilsImpl = 0xA8,
    kPanelMgrImpl = 0x180,
    kLibraryViewImpl = 0x181,
    kItemListRowsImpl = 0x182,
    kListSelectionImpl = 0x183,
    kLibraryItemRowImpl = 0x184,
    kWindowUtilsImpl = 0x185,
    kContextMenuMgrImpl = 0x186,
    kKeyEventInfoImpl = 0x187,
    kShortcutContextImpl = 0x188,
    kSaveFileDialogImpl = 0x189,
    kHostActionComponentImpl = 0x18A,
};

/// Widget IDs every dialog knows.
constexpr WidgetID kInvalidWidgetID(0);
/// The answer of a validation that found no widget in error.
constexpr WidgetID kDefaultWidgetId(0);
constexpr WidgetID kOKButtonWidgetID(0x90);
constexpr WidgetID kCancelButton_WidgetID(0x91);
/// The layout view that shows the front document (the active context's view).
constexpr WidgetID kLayoutViewWidgetID(0x92);
/// The widgets of an object-library panel: panels take IDs from the first to the last, their item list
/// is kLibraryItemListWidgetID, or kLibraryThumbnailListWidgetID while the list is hidden.
constexpr WidgetID kFirstLibraryPanelWidgetID(0x8665);
constexpr WidgetID kLastLibraryPanelWidgetID(0x86FF);
constexpr WidgetID kLibraryItemListWidgetID(0x860C);
constexpr WidgetID kLibraryThumbnailListWidgetID(0x8638);
constexpr WidgetID kLibraryItemRowWidgetID(0x8609);
/// Host actions: the key action through which the host routes shortcut keys, and the menu query that
/// follows a component's state update.
constexpr ActionID kHostKeyActionID(0x1D34C);
constexpr ActionID kLibraryPanelMenuActionID(0x8606);
/// The expander of a tree row.
constexpr WidgetID kTreeExpanderWidgetID(0x61E);
