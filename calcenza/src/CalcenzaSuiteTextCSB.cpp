/*
 * Answers the calcenza suite's questions for a text selection, a caret or a range that may lie in
 * a table cell. Each method builds a Selection for that call from the text target, the table
 * target, the text-in-table view of the selection view and the formula utilities; the start and
 * end text indices come from the view. The checks combine InCell, IsStoryLocked, which goes
 * through the text target's story, and the utilities' range tests. GetFormula and SetFormula use
 * the text target's own range rather than the view's indices.
 */
#include "ICalcenzaSuite.h"

#include "CPMUnknown.h"
#include "ICalcenzaFormulaUtils.h"
#include "IItemLockData.h"
#include "IQvLanguageUtils.h"
#include "ISession.h"
#include "ITableModel.h"
#include "ITableTarget.h"
#include "ITextFocus.h"
#include "ITextInTableView.h"
#include "ITextModel.h"
#include "ITextTarget.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "SelectionExt.h"
#include "TextRange.h"

/// The suite's part for a text selection: a caret or a range, also one inside a table cell.
class CalcenzaSuiteTextCSB : public CPMUnknown<ICalcenzaSuite>
{
public:
    explicit CalcenzaSuiteTextCSB(IPMUnknown* boss) : CPMUnknown<ICalcenzaSuite>(boss) {}
    ~CalcenzaSuiteTextCSB() override = default;

    // Selection changes cause no work here.
    void SelectionStarted() {}
    void SelectionEnded() {}
    void SelectionChanged(PMIID) {}
    void SelectionAttributeChanged(PMIID) {}
    void IntegratorMessage(int32) {}
    IPMUnknown* QueryExtensionForNewSelection(ClassID) { return nullptr; }

    bool16 CanSortTable() const override
    {
        Selection s(this);
        // Needs the view and a selection inside a cell, unlike the table part, which only checks
        // the lock.
        return s.view && !IsStoryLocked() && s.InCell() ? kTrue : kFalse;
    }

    bool16 CanInsertFormula() const override
    {
        Selection s(this);
        // Both the range's own text and the whole cell are checked: a caret in a formula cell
        // answers false even when the range itself holds no formula.
        return s.InCell() && !IsStoryLocked() && s.model && s.utils &&
                       s.utils->RangeHasNoFormula(s.tableRef, s.start, s.end) && !s.InFormulaCell()
                   ? kTrue
                   : kFalse;
    }

    /// Also true beside the formula of a formula cell, such as after its result: the cell's formula is
    /// edited then.
    bool16 HasFormula() const override
    {
        Selection s(this);
        return s.InCell() && !IsStoryLocked() && s.model && s.utils &&
                       (s.utils->RangeIsFormula(s.tableRef, s.start, s.end) || s.InFormulaCell())
                   ? kTrue
                   : kFalse;
    }

    bool16 CanUpdateFormulas() const override
    {
        Selection s(this);
        // Needs the view but not a selection inside a cell; the range test alone decides.
        return s.model && s.view && !IsStoryLocked() && s.utils &&
                       s.utils->RangeHasFormulas(s.tableRef, s.start, s.end)
                   ? kTrue
                   : kFalse;
    }

    ErrorCode GetTableRef(UIDRef& table) const override
    {
        Selection s(this);
        // Unlike the table part this fails without a table, which ends the suite's walk over its
        // parts.
        if (!s.model)
            return kFailure;
        table = s.tableRef;
        return kSuccess;
    }

    ErrorCode GetSortArea(GridArea& area, int32 scope) const override
    {
        Selection s(this);
        if (!s.model)
            return kFailure;
        // Scope 1 spans the body rows across the table target's columns; a text selection has no
        // cell area of its own, so scope 2 gives an all-zero area.
        if (scope == 1) {
            const RowRange body = s.model->GetBodyRows();
            area = GridArea(body.start, s.tableArea.leftCol, body.start + body.count, s.tableArea.rightCol);
        } else if (scope == 2) {
            area = GridArea(0, 0, 0, 0);
        } else {
            area = s.model->GetBodyArea();
        }
        return kSuccess;
    }

    ErrorCode GetSelection(GridArea& area, int32& start, int32& end) const override
    {
        Selection s(this);
        if (!s.tableTarget || !s.view)
            return kFailure;
        // The indices stay -1 unless the selection lies in a cell; the table target's area is
        // reported either way.
        start = -1;
        end = -1;
        area = s.tableArea;
        if (s.InCell()) {
            start = s.start;
            end = s.end;
        }
        return kSuccess;
    }

    ErrorCode GetFormula(K2Vector<WideString>& formula) const override
    {
        Selection s(this);
        if (!s.textTarget || !s.model || !s.utils)
            return kFailure;
        const RangeData range = s.textTarget->GetRange();
        // The formula list is read from the target's start and length, the same range SetFormula
        // writes.
        return s.utils->GetFormulaList(s.tableRef, range.Start(), range.Length(), formula);
    }

    ErrorCode SetFormula(const K2Vector<WideString>& formula) override
    {
        Selection s(this);
        // A formula comes with its format name.
        if (!s.textTarget || !s.model || !s.utils || formula.size() < 2)
            return kFailure;
        const RangeData range = s.textTarget->GetRange();
        // The first entry is the formula and the second its format name; any further entries are
        // ignored.
        return s.utils->ApplyFormulaAttribute(s.tableRef, range.Start(), range.Length(), formula[0], formula[1]);
    }

    ErrorCode GetLanguage(int16& index) const override
    {
        InterfacePtr<ITextTarget> target(this, PMIID(IID_ITEXTTARGET));
        InterfacePtr<ITextFocus> focus(target ? target->QueryTextFocus() : nullptr);
        InterfacePtr<ITextModel> story(focus ? focus->QueryModel() : nullptr);
        // The language comes straight from the text focus, with no Selection; without the language
        // utilities, or when no language is found, the index keeps its value and success is
        // returned.
        if (!story)
            return kFailure;
        InterfacePtr<IQvLanguageUtils> languages(UtilsBoss::QueryUtils<IQvLanguageUtils>());
        if (languages)
            languages->GetLanguageOfText(TextRange(story, focus->GetStart(), focus->GetEnd() - focus->GetStart()),
                                         index);
        return kSuccess;
    }

private:
    /// The text and table targets, the text-in-table view and the formula utilities, taken for one call.
    struct Selection
    {
        explicit Selection(const IPMUnknown* part)
            : textTarget(part, PMIID(IID_ITEXTTARGET)), tableTarget(part, PMIID(IID_ITABLETARGET)),
              viewObject(part, PMIID(IID_ISELECTIONVIEW)), view(viewObject.get(), PMIID(IID_ITEXTINTABLEVIEW)),
              utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>())
        {
            // Model and area need the table target, the table reference needs the model and the
            // text indices need the view; each missing link leaves its members at their defaults,
            // -1 for the indices.
            if (tableTarget) {
                model.reset(tableTarget->QueryModel());
                tableArea = tableTarget->GetRange();
            }
            if (model)
                tableRef = ::GetUIDRef(model);
            if (view) {
                start = view->GetStartTextIndex();
                end = view->GetEndTextIndex();
            }
        }
        bool InCell() const { return view && view->IsInTableCell(); }
        /// The selection lies in a cell whose text is one formula (CellIsFormula).
        bool InFormulaCell() const
        {
            // Only the start index locates the cell; if that lookup fails, the answer is false.
            GridAddress cell;
            return InCell() && utils && utils->GetCellOfTextIndex(tableRef, start, cell) == kSuccess &&
                   utils->CellIsFormula(tableRef, cell);
        }

        InterfacePtr<ITextTarget> textTarget;
        InterfacePtr<ITableTarget> tableTarget;
        InterfacePtr<IPMUnknown> viewObject;
        InterfacePtr<ITextInTableView> view;
        InterfacePtr<ICalcenzaFormulaUtils> utils;
        InterfacePtr<ITableModel> model;
        UIDRef tableRef;
        GridArea tableArea;
        int32 start = -1;
        int32 end = -1;
    };

    /// The selected text's story is locked, or cannot be reached.
    bool IsStoryLocked() const
    {
        InterfacePtr<ITextTarget> target(this, PMIID(IID_ITEXTTARGET));
        const UIDRef story = target ? target->GetTextModel() : UIDRef::gNull;
        // Without a text target the null reference yields no model and so no lock, which counts as
        // locked.
        InterfacePtr<ITextModel> model(story.GetDataBase(), story.GetUID(), PMIID(IID_ITEXTMODEL));
        InterfacePtr<IItemLockData> lock(model.get(), PMIID(IID_IITEMLOCKDATA));
        return !lock || lock->IsLocked(kTrue);
    }
};

CREATE_PMINTERFACE(CalcenzaSuiteTextCSB, kCalcenzaSuiteTextCSBImpl);

typedef SelectionExt<CalcenzaSuiteTextCSB> CalcenzaSuiteTextCSBSelectionExt;
CREATE_PMINTERFACE(CalcenzaSuiteTextCSBSelectionExt, kCalcenzaSuiteTextCSBSelectionExtImpl);
