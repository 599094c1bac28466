/*
 * Shared helpers for the steps: turning failures into exceptions, reading tables, styles, strokes
 * and package tags as report strings, and driving the library panel through its item list and row
 * context menu. Check and CheckCode turn a false condition or a non-success code into a
 * StepFailure that carries the reason and ends the current step. The readers return placeholder
 * strings such as "?", "(none)" or "no package data" when an interface is missing, so a report
 * line can still be built and compared. PackageData condenses an item's attribute codes and keypad
 * shortcut into one string that steps compare.
 */
#include "SessionHelpers.h"

#include "CEventHandler.h"
#include "GraphicAttributeTable.h"
#include "GraphicStyleDescriptor.h"
#include "IAttributeStrand.h"
#include "IContextMenuMgr.h"
#include "IGildenPersistInfo.h"
#include "IGraphicAttributeUtils.h"
#include "IHierarchy.h"
#include "ILibraryExtension.h"
#include "ILibraryExtensionUtils.h"
#include "ILibraryItems.h"
#include "IListSelection.h"
#include "IMultiColumnTextFrame.h"
#include "IPanelControlData.h"
#include "IPanelMgr.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "IStyleInfo.h"
#include "ITableAttrAccessor.h"
#include "ITableModel.h"
#include "PageItemUtils.h"
#include "PersistUtils.h"
#include "TableUtils.h"
#include "TextStyleUtils.h"
#include "VirtualKey.h"

#include <sstream>

namespace runner {

// Every failure path ends here. The throw leaves the running step method, and Run records the
// message as that step's failure.
void Fail(const std::string& why)
{
    throw StepFailure(why);
}

void Check(bool ok, const std::string& why)
{
    if (!ok)
        Fail(why);
}

// Example: "saving the library" with code 5 becomes "saving the library gave error 5".
void CheckCode(ErrorCode code, const std::string& what)
{
    if (code != kSuccess)
        Fail(what + " gave error " + std::to_string(code));
}

std::string U8(const WideString& s)
{
    return s.GetUTF8String();
}

std::string Quote(const std::string& s)
{
    return "\"" + s + "\"";
}

// ---- documents, tables and text ----

std::string CellText(const UIDRef& table, int32 row, int32 col)
{
    WideString text;
    TableUtils::GetCellText(table, GridAddress(row, col), text);
    return U8(text);
}

std::vector<std::string> Column(const UIDRef& table, int32 col, int32 rows)
{
    std::vector<std::string> out;
    for (int32 r = 0; r < rows; ++r)
        out.push_back(CellText(table, r, col));
    return out;
}

// Trailing spaces are stripped from each part before joining, so padded cell text prints without
// them. With sep " / ", the parts {"a  ", "b"} give "a / b", and an empty list gives "".
std::string Join(const std::vector<std::string>& parts, const char* sep)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        out += (i ? sep : "") + part;
    }
    return out;
}

// Returns "(none)" when the UID has no style info in that database, including kInvalidUID.
std::string StyleName(IDataBase* db, UID style)
{
    InterfacePtr<IStyleInfo> info(db, style, PMIID(IID_ISTYLEINFO));
    return info ? info->GetName().GetUTF8String() : "(none)";
}

// The text model sits below the frame's first hierarchy child. The result is null when the frame
// has no child or that child is not a multi-column text frame, and callers take it into an
// InterfacePtr.
ITextModel* QueryStoryOfFrame(const UIDRef& frame)
{
    InterfacePtr<IHierarchy> hier(frame, PMIID(IID_IHIERARCHY));
    if (!hier || hier->GetChildCount() < 1)
        return nullptr;
    InterfacePtr<IMultiColumnTextFrame> text(UIDRef(frame.GetDataBase(), hier->GetChildUID(0)),
                                             PMIID(IID_IMULTICOLUMNTEXTFRAME));
    return text ? text->QueryTextModel() : nullptr;
}

// Walks the story paragraph by paragraph. GetParagraph gives the end of the paragraph that starts
// at ps, and the loop stops if that fails or does not move forward, which prevents an endless
// loop. Each style is read at the paragraph's first character, and "?" is used when the story has
// no paragraph attribute strand.
std::vector<std::string> ParagraphStyles(ITextModel* model)
{
    std::vector<std::string> out;
    if (!model)
        return out;
    InterfacePtr<IAttributeStrand> paras(static_cast<IAttributeStrand*>(
        model->QueryStrand(ClassID(kParaAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    IDataBase* db = ::GetDataBase(model);
    for (int32 ps = 0, pe = 0; ps < model->TotalLength(); ps = pe) {
        if (!model->GetParagraph(ps, nullptr, &pe) || pe <= ps)
            break;
        out.push_back(paras ? StyleName(db, paras->GetStyleUID(ps)) : "?");
    }
    return out;
}

// Throws on failure, so callers only ever get a valid UID back.
UID MakeParagraphStyle(IDataBase* db, const std::string& name)
{
    const UID style = TextStyleUtils::CreateStyle(db, kParagraphStyle, PMString(name.c_str()), kInvalidUID,
                                                  AttributeBossList());
    Check(style != kInvalidUID, "cannot make the paragraph style " + Quote(name));
    return style;
}

// Applies the style from 0 to TotalLength on the paragraph strand. The model is not tested for
// null here, so callers check it first, as CaptureSources does.
void StyleWholeStory(ITextModel* model, UID style)
{
    InterfacePtr<ICommand> cmd(TextStyleUtils::ApplyStyleCmd(model, 0, model->TotalLength(), style,
                                                             ClassID(kParaAttrStrandBoss), kFalse, kFalse, kTrue));
    Check(cmd != nullptr, "no command applies a paragraph style");
    CheckCode(CmdUtils::ProcessCommand(cmd), "applying a paragraph style");
}

// An empty item name counts as untagged even when a library name is set. Otherwise the result is
// "library/item".
std::string TagOf(const UIDRef& item)
{
    InterfacePtr<IGildenPersistInfo> tag(item, PMIID(IID_IGILDENPERSISTINFO));
    if (!tag || tag->GetItemName().IsEmpty())
        return "(untagged)";
    return tag->GetLibraryName().GetUTF8String() + "/" + tag->GetItemName().GetUTF8String();
}

// Returns "?" when the utilities are missing or the stroke weight cannot be read. Otherwise it
// returns the value's x followed by " pt", so a weight of 4 gives "4 pt".
std::string StrokeOf(const UIDRef& item)
{
    InterfacePtr<IGraphicAttributeUtils> attrs(UtilsBoss::QueryUtils<IGraphicAttributeUtils>());
    InterfacePtr<GraphicStyleDescriptor> style(item, PMIID(IID_IGRAPHICSTYLEDESCRIPTOR));
    GraphicValue v;
    if (!attrs || attrs->GetValue(ClassID(GraphicAttributeTable::kStrokeWeight), &v, style) != kSuccess)
        return "?";
    std::ostringstream s;
    s << v.x << " pt";
    return s.str();
}

// Throws if the utilities or the command are missing, or if processing the command fails.
void SetStroke(const UIDRef& item, double weight)
{
    InterfacePtr<IGraphicAttributeUtils> attrs(UtilsBoss::QueryUtils<IGraphicAttributeUtils>());
    Check(attrs != nullptr, "no graphic attribute utilities");
    const UIDList items(item);
    InterfacePtr<ICommand> cmd(
        attrs->CreateValueCommand(ClassID(GraphicAttributeTable::kStrokeWeight), GraphicValue::Real(weight), &items));
    Check(cmd != nullptr, "no command sets a stroke weight");
    CheckCode(CmdUtils::ProcessCommand(cmd), "setting a stroke weight");
}

// The frame gets one placeholder character so that it has a story to hold the table. Every cell is
// filled: header rows get "Name" and body rows "value". For example, header 1, body 2 and cols 2
// write six cells. The table comes back through the table parameter and the frame as the return
// value.
UIDRef MakeTableFrame(const UIDRef& root, const PMRect& bounds, int32 header, int32 body, int32 cols, UIDRef& table)
{
    const UIDRef frame = PageItemUtils::CreateTextFrame(root, bounds, WideString::FromUTF8("t"), 1, 0);
    Check(frame != UIDRef::gNull, "cannot make a text frame for a table");
    InterfacePtr<IHierarchy> hier(frame, PMIID(IID_IHIERARCHY));
    InterfacePtr<IMultiColumnTextFrame> text(UIDRef(frame.GetDataBase(), hier ? hier->GetChildUID(0) : kInvalidUID),
                                             PMIID(IID_IMULTICOLUMNTEXTFRAME));
    Check(text != nullptr, "the table's text frame has no story");
    table = TableUtils::CreateTable(UIDRef(frame.GetDataBase(), text->GetTextModelUID()), header, body, 0, cols);
    Check(table != UIDRef::gNull, "cannot make a table");
    for (int32 r = 0; r < header + body; ++r)
        for (int32 col = 0; col < cols; ++col)
            CheckCode(TableUtils::SetCellText(table, GridAddress(r, col),
                                              WideString::FromUTF8(r < header ? "Name" : "value")),
                      "writing a cell");
    return frame;
}

// Reads the style of column 0 only, one entry per row. A table whose model or attribute accessor
// is missing gives an empty list.
std::vector<std::string> RowCellStyles(const UIDRef& table)
{
    std::vector<std::string> out;
    InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
    InterfacePtr<ITableAttrAccessor> attrs(table, PMIID(IID_ITABLEATTRACCESSOR));
    if (!model || !attrs)
        return out;
    for (int32 r = 0; r < model->GetTotalRows().count; ++r)
        out.push_back(StyleName(table.GetDataBase(), attrs->GetCellStyle(GridAddress(r, 0))));
    return out;
}

// ---- the user interface ----

InterfacePtr<IApplication> App()
{
    return InterfacePtr<IApplication>(QuerySessionApplication());
}

InterfacePtr<ISelectionManager> ActiveSelection()
{
    InterfacePtr<ISelectionUtils> selection(UtilsBoss::QueryUtils<ISelectionUtils>());
    return InterfacePtr<ISelectionManager>(selection ? selection->QueryActiveSelection() : nullptr);
}

// Panel n is found by adding n to a fixed base widget id. The result is null when there is no
// application, panel manager or such panel.
IControlView* LibraryPanel(int32 n)
{
    InterfacePtr<IApplication> app = App();
    InterfacePtr<IPanelMgr> panels(app ? app->QueryPanelManager() : nullptr);
    return panels ? panels->GetPanelFromWidgetID(WidgetID(0x8665 + uint32(n))) : nullptr;
}

IControlView* ItemList(IControlView* panel)
{
    InterfacePtr<IPanelControlData> data(panel, PMIID(IID_IPANELCONTROLDATA));
    return data ? data->FindWidget(kLibraryItemListWidgetID, 9999) : nullptr;
}

IControlView* Row(IControlView* panel, int32 index)
{
    InterfacePtr<IPanelControlData> rows(ItemList(panel), PMIID(IID_IPANELCONTROLDATA));
    return rows ? rows->GetWidget(index) : nullptr;
}

// The row is selected first, then its widget is right-clicked, and the menu entry is chosen by
// action id. The count of shown menus must grow by exactly one, so a right-click that opens no
// menu fails with its own reason instead of being reported as a disabled entry.
void ChooseFromRowMenu(IControlView* panel, int32 row, uint32 action, const std::string& what)
{
    InterfacePtr<IListSelection> selection(ItemList(panel), PMIID(IID_ILISTSELECTION));
    Check(selection != nullptr, "the library panel has no item list");
    selection->Select(K2Vector<int32>{row});
    InterfacePtr<IApplication> app = App();
    InterfacePtr<IPMUnknown> menuManager(app->QueryMenuManager());
    InterfacePtr<IContextMenuMgr> menus(menuManager, PMIID(IID_ICONTEXTMENUMGR));
    Check(menus != nullptr, "no context menu manager");
    const size_t shown = menus->GetShownMenus().size();
    EventUtils::RightClick(Row(panel, row), GSysPoint{40, 70});
    Check(menus->GetShownMenus().size() == shown + 1, "right-clicking the panel row showed no menu");
    Check(menus->ChooseEntry(ActionID(action)), "the row menu's entry " + Quote(what) + " is disabled");
}

// The row index is the item's position in ILibraryItems. An id that is not found throws, so the
// function never returns a fallback row.
int32 RowOfItem(ILibrary* library, LibraryAssetID id)
{
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    for (int32 i = 0; items && i < items->CountItems(); ++i)
        if (items->GetNthItemID(i) == id)
            return i;
    Fail("the library item " + std::to_string(id) + " is not in its library");
}

// Uses kInvalidUID when the library has no item list, which makes the interfaces queried on the
// result come back null.
UIDRef ItemRef(ILibrary* library, LibraryAssetID id)
{
    InterfacePtr<ILibraryItems> items(library, PMIID(IID_ILIBRARYITEMS));
    return UIDRef(::GetDataBase(library), items ? items->GetItemUID(id) : kInvalidUID);
}

// Only entries whose enabled value is exactly 1 count as ticked. A key in the ten codes from
// kVirtualKeypadDigit0 is shown as "Num d", after the raw modifier value when that is nonzero. Any
// other nonzero key is shown as "key code", and 0 as "none".
std::string PackageData(ILibrary* library, LibraryAssetID id)
{
    InterfacePtr<ILibraryExtension> data(ItemRef(library, id), PMIID(IID_ILIBRARYEXTENSION));
    InterfacePtr<ILibraryExtensionUtils> utils(UtilsBoss::QueryUtils<ILibraryExtensionUtils>());
    if (!data || !utils)
        return "no package data";
    int32 enabled = 0;
    for (const AttributeDataEntry& e : data->GetEntries())
        if (e.enabled == 1)
            ++enabled;
    int16 modifiers = 0;
    const int32 key = utils->GetShortcutKey(ItemRef(library, id), &modifiers);
    std::string shortcut = "none";
    if (key >= int32(kVirtualKeypadDigit0) && key <= int32(kVirtualKeypadDigit0 + 9))
        shortcut = std::string(modifiers ? "modifiers " + std::to_string(modifiers) + " + " : "") + "Num " +
                   std::to_string(key - int32(kVirtualKeypadDigit0));
    else if (key)
        shortcut = "key " + std::to_string(key);
    // Example: 12 entries with 9 enabled, and keypad 5 without modifiers, give "12 attribute codes
    // (9 ticked), shortcut Num 5".
    return std::to_string(data->CountEntries()) + " attribute codes (" + std::to_string(enabled) +
           " ticked), shortcut " + shortcut;
}

} // namespace runner
