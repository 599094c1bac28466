/*
 * Answers the calcenza suite's questions for a selection of table cells. Each method builds a
 * Selection for that call, which takes the table target's model, range and table reference plus
 * the formula utilities. Most checks also ask IsStoryLocked, which walks from the target to the
 * table's story and its lock. The formula text methods do nothing here and succeed, and
 * GetSelection and GetSortArea report the cell range, not a text range.
 */
#include "ICalcenzaSuite.h"

#include "CPMUnknown.h"
#include "CellIterator.h"
#include "ICalcenzaFormulaUtils.h"
#include "IItemLockData.h"
#include "IQvLanguageUtils.h"
#include "ISession.h"
#include "ITableModel.h"
#include "ITableTarget.h"
#include "ITableText.h"
#include "ITextModel.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "SelectionExt.h"
#include "TextRange.h"

/// The suite's part for a selection of table cells.
class CalcenzaSuiteTableCSB : public CPMUnknown<ICalcenzaSuite>
{
public:
    explicit CalcenzaSuiteTableCSB(IPMUnknown* boss) : CPMUnknown<ICalcenzaSuite>(boss) {}
    ~CalcenzaSuiteTableCSB() override = default;

    // Selection changes cause no work here.
    void SelectionStarted() {}
    void SelectionEnded() {}
    void SelectionChanged(PMIID) {}
    void SelectionAttributeChanged(PMIID) {}
    void IntegratorMessage(int32) {}
    IPMUnknown* QueryExtensionForNewSelection(ClassID) { return nullptr; }

    // No table target means no lock can be found, which IsStoryLocked counts as locked, so this is
    // false then too.
    bool16 CanSortTable() const override { return IsStoryLocked() ? kFalse : kTrue; }

    bool16 CanInsertFormula() const override
    {
        Selection s(this);
        // Only the area's top-left cell is passed to the utilities.
        return s.SingleCell() && !IsStoryLocked() && s.utils &&
                       s.utils->CellCanTakeFormula(s.tableRef, s.area.GetTopLeft())
                   ? kTrue
                   : kFalse;
    }

    bool16 HasFormula() const override
    {
        Selection s(this);
        return s.SingleCell() && !IsStoryLocked() && s.utils && s.utils->CellIsFormula(s.tableRef, s.area.GetTopLeft())
                   ? kTrue
                   : kFalse;
    }

    bool16 CanUpdateFormulas() const override
    {
        Selection s(this);
        return s.model && !IsStoryLocked() && s.utils && s.utils->AreaHasFormulas(s.tableRef, s.area) ? kTrue
                                                                                                      : kFalse;
    }

    ErrorCode GetTableRef(UIDRef& table) const override
    {
        Selection s(this);
        // Without a table the reference is left as it was and success is still returned, so the
        // suite's other parts are still asked.
        if (s.model)
            table = s.tableRef;
        return kSuccess;
    }

    ErrorCode GetSortArea(GridArea& area, int32 scope) const override
    {
        Selection s(this);
        if (!s.model)
            return kFailure;
        // Scope 1 takes all body rows but only the selected columns: with body rows starting at 1
        // with a count of 4 and columns 2 to 3 selected, the area is GridArea(1, 2, 5, 3), the
        // bottom being start plus count.
        if (scope == 1) {
            const RowRange body = s.model->GetBodyRows();
            area = GridArea(body.start, s.area.leftCol, body.start + body.count, s.area.rightCol);
        } else if (scope == 2) {
            area = s.area;
        } else {
            // Any scope other than 1 or 2 takes the whole body area.
            area = s.model->GetBodyArea();
        }
        return kSuccess;
    }

    ErrorCode GetSelection(GridArea& area, int32& start, int32& end) const override
    {
        InterfacePtr<ITableTarget> target(this, PMIID(IID_ITABLETARGET));
        if (!target)
            return kFailure;
        // -1 for both marks that a cell selection has no text range.
        start = -1;
        end = -1;
        area = target->GetRange();
        return kSuccess;
    }

    ErrorCode GetFormula(K2Vector<WideString>&) const override { return kSuccess; }
    ErrorCode SetFormula(const K2Vector<WideString>&) override { return kSuccess; }

    ErrorCode GetLanguage(int16& index) const override
    {
        Selection s(this);
        InterfacePtr<ITableText> tableText(s.model.get(), PMIID(IID_ITABLETEXT));
        InterfacePtr<ITextModel> story(tableText ? tableText->QueryTextModel() : nullptr);
        if (!s.model || !s.utils || !story)
            return kFailure;
        InterfacePtr<IQvLanguageUtils> languages(UtilsBoss::QueryUtils<IQvLanguageUtils>());
        if (!languages)
            return kSuccess;
        // Cells are tried in iteration order and the first whose text yields a language sets the
        // index; if none does, the index keeps the caller's value and success is still returned.
        for (CellIterator it(s.model, s.area); !it.AtEnd(); ++it) {
            int32 start = -1, end = -1;
            s.utils->GetCellTextRange(s.tableRef, *it, start, end);
            if (languages->GetLanguageOfText(TextRange(story, start, end - start), index))
                break;
        }
        return kSuccess;
    }

private:
    /// The table target's table and area and the formula utilities, taken for one call.
    struct Selection
    {
        explicit Selection(const IPMUnknown* part)
            : target(part, PMIID(IID_ITABLETARGET)), utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>())
        {
            // Model and area come only from a target, and the table reference only from a model,
            // so a missing link leaves the later members empty.
            if (target) {
                model.reset(target->QueryModel());
                area = target->GetRange();
            }
            if (model)
                tableRef = ::GetUIDRef(model);
        }
        /// Target and table are there and the area spans at most one row and one column.
        bool SingleCell() const
        {
            // The edges are compared by difference, so an area whose right column is one more than
            // its left passes, and so does one with equal edges.
            return model && area.rightCol - area.leftCol <= 1 && area.bottomRow - area.topRow <= 1;
        }

        InterfacePtr<ITableTarget> target;
        InterfacePtr<ITableModel> model;
        InterfacePtr<ICalcenzaFormulaUtils> utils;
        UIDRef tableRef;
        GridArea area;
    };

    /// The table's story is locked, or cannot be reached.
    bool IsStoryLocked() const
    {
        InterfacePtr<ITableTarget> target(this, PMIID(IID_ITABLETARGET));
        InterfacePtr<ITableModel> model(target ? target->QueryModel() : nullptr);
        InterfacePtr<ITableText> tableText(model.get(), PMIID(IID_ITABLETEXT));
        InterfacePtr<ITextModel> story(tableText ? tableText->QueryTextModel() : nullptr);
        InterfacePtr<IItemLockData> lock(story.get(), PMIID(IID_IITEMLOCKDATA));
        // Any missing link in the chain from target to lock gives no lock, which counts as locked.
        return !lock || lock->IsLocked(kTrue);
    }
};

CREATE_PMINTERFACE(CalcenzaSuiteTableCSB, kCalcenzaSuiteTableCSBImpl);

typedef SelectionExt<CalcenzaSuiteTableCSB> CalcenzaSuiteTableCSBSelectionExt;
CREATE_PMINTERFACE(CalcenzaSuiteTableCSBSelectionExt, kCalcenzaSuiteTableCSBSelectionExtImpl);
