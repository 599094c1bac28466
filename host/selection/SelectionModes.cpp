/*
 * Implements three suites on the abstract selection's boss, each reaching the concrete selection
 * through the boss's ISelectionManager. CellTextSuite and SelectTextCell share CurrentText, which
 * yields a text target only while text is selected. SelectTextCell then uses
 * SelectionTargets::FindCellOfRange to turn the cell holding that text into a table-cell
 * selection. FrontSelectionSuite compares the database of the current selection with the front
 * document's, and clears the selection when they differ. RegisterSelectionModes registers the
 * three implementations with HostFactories.
 */
#include "SelectionModes.h"

#include "CPMUnknown.h"
#include "DocumentUtils.h"
#include "IDocument.h"
#include "PersistUtils.h"
#include "HostFactories.h"
#include "ICellTextSuite.h"
#include "IFrontSelectionSuite.h"
#include "ILayoutTarget.h"
#include "ISelectTextCell.h"
#include "ISelectionManager.h"
#include "ISession.h"
#include "ITableModel.h"
#include "ITableTarget.h"
#include "ITextInTableView.h"
#include "ITextTarget.h"
#include "InterfacePtr.h"
#include "SelectionTargets.h"

namespace {

/// The current text selection's target on the abstract selection's manager, or null when no text is
/// selected.
InterfacePtr<ITextTarget> CurrentText(const IPMUnknown* boss)
{
    InterfacePtr<ISelectionManager> manager(boss, PMIID(IID_ISELECTIONMANAGER));
    InterfacePtr<ITextTarget> text(
        manager ? static_cast<ITextTarget*>(manager->QueryConcreteSelection(PMIID(IID_ITEXTTARGET))) : nullptr);
    // A text target that exists but holds no selection counts as no text, so callers need only
    // test the result for null.
    if (!text || !text->HasTextSelection())
        return InterfacePtr<ITextTarget>();
    return text;
}

class CellTextSuite : public CPMUnknown<ICellTextSuite>
{
public:
    explicit CellTextSuite(IPMUnknown* boss) : CPMUnknown<ICellTextSuite>(boss) {}

    bool16 IsTextInTableCell() const override
    {
        InterfacePtr<ISelectionManager> manager(this, PMIID(IID_ISELECTIONMANAGER));
        InterfacePtr<ITextInTableView> where(
            manager ? static_cast<ITextInTableView*>(manager->QueryConcreteSelection(PMIID(IID_ITEXTINTABLEVIEW)))
                    : nullptr);
        // True only when text is selected and the concrete selection's text-in-table view places
        // it in a table cell; a missing manager or view gives false.
        return CurrentText(this) && where && where->IsInTableCell();
    }
};

class SelectTextCell : public CPMUnknown<ISelectTextCell>
{
public:
    explicit SelectTextCell(IPMUnknown* boss) : CPMUnknown<ISelectTextCell>(boss) {}

    void SelectCellOfText() override
    {
        InterfacePtr<ITextTarget> text = CurrentText(this);
        UIDRef table;
        GridAddress anchor;
        // Nothing happens when no text is selected or the range does not lie wholly in one cell's
        // text. FindCellOfRange fills table and anchor only on success.
        if (!text || !SelectionTargets::FindCellOfRange(text->GetTextModel(), text->GetRange(), table, anchor))
            return;
        InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
        InterfacePtr<ISelectionManager> manager(this, PMIID(IID_ISELECTIONMANAGER));
        // The new selection is the cell area that the table model gives for the anchor address,
        // not just the anchor itself, and it is made through the same manager.
        if (model && manager)
            manager->SelectTableCells(table, model->GetCellArea(anchor));
    }
};

class FrontSelectionSuite : public CPMUnknown<IFrontSelectionSuite>
{
public:
    explicit FrontSelectionSuite(IPMUnknown* boss) : CPMUnknown<IFrontSelectionSuite>(boss) {}

    bool16 IsInFrontDocument() const override
    {
        const IDataBase* db = SelectionDataBase();
        IDocument* front = DocumentUtils::GetFrontDocument();
        // An empty selection counts as being in the front document. Otherwise the selection's
        // database must be the front document's, so a non-empty selection with no front document
        // gives false.
        return !db || (front && ::GetDataBase(front) == db) ? kTrue : kFalse;
    }

    void LeaveOtherDocument() override
    {
        InterfacePtr<ISelectionManager> manager(this, PMIID(IID_ISELECTIONMANAGER));
        // Only a selection that lies in a database other than the front document's is cleared.
        if (manager && !IsInFrontDocument())
            manager->DeselectAll(this);
    }

private:
    /// The database of the current selection (null when nothing is selected).
    const IDataBase* SelectionDataBase() const
    {
        InterfacePtr<ISelectionManager> manager(this, PMIID(IID_ISELECTIONMANAGER));
        if (!manager)
            return nullptr;
        // Targets are tried in the order text, table cells, layout items, and the first one
        // present gives the database. So a text selection decides even when the other targets also
        // answer.
        InterfacePtr<ITextTarget> text(static_cast<ITextTarget*>(manager->QueryConcreteSelection(PMIID(IID_ITEXTTARGET))));
        if (text)
            return text->GetTextModel().GetDataBase();
        InterfacePtr<ITableTarget> cells(
            static_cast<ITableTarget*>(manager->QueryConcreteSelection(PMIID(IID_ITABLETARGET))));
        if (cells)
            return cells->GetModelRef().GetDataBase();
        InterfacePtr<ILayoutTarget> items(
            static_cast<ILayoutTarget*>(manager->QueryConcreteSelection(PMIID(IID_ILAYOUTTARGET))));
        return items ? items->GetItemList().GetDataBase() : nullptr;
    }
};

} // namespace

void RegisterSelectionModes()
{
    using namespace HostFactories;
    Register<CellTextSuite>(kCellTextSuiteImpl);
    Register<SelectTextCell>(kSelectTextCellImpl);
    Register<FrontSelectionSuite>(kFrontSelectionSuiteImpl);
}
