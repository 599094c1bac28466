/*
 * Answers the target interfaces of the concrete text and table selection bosses, and finds the
 * table cell that holds a text range. The text-side classes read the boss's IUIDData and
 * IRangeData through ReadHeldText on every call, so they keep no state of their own and follow the
 * boss's current data. TextSelectionTableTarget and TextInTableView add FindCellOfRange to map
 * that text to a cell. TableSelectionTarget instead reads its table from IUIDData and its cells
 * from IGridAreaData. RegisterTargets registers all six implementations with HostFactories.
 */
#include "SelectionTargets.h"

#include "CPMUnknown.h"
#include "HostFactories.h"
#include "IGridAreaData.h"
#include "IDataBase.h"
#include "IDocument.h"
#include "IRangeData.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "IViewUtils.h"
#include "ISelectionView.h"
#include "ITableCellThread.h"
#include "ITableModel.h"
#include "ITableTarget.h"
#include "ITextFocus.h"
#include "ITextInTableView.h"
#include "ITextModel.h"
#include "ITextTarget.h"
#include "IUIDData.h"
#include "InterfacePtr.h"

namespace SelectionTargets {

bool16 FindCellOfRange(const UIDRef& story, const RangeData& range, UIDRef& table, GridAddress& anchor)
{
    InterfacePtr<ITextModel> model(story, PMIID(IID_ITEXTMODEL));
    // The range must fit inside the story: a negative start or an end past TotalLength is refused
    // before any thread is queried.
    if (!model || range.Start() < 0 || range.End() > model->TotalLength())
        return kFalse;
    // Only the thread at the range's start is examined. A thread there that does not answer
    // ITableCellThread ends the search with false.
    InterfacePtr<ITextThread> thread(model->QueryThreadAt(range.Start()));
    InterfacePtr<ITableCellThread> cell(thread.get(), PMIID(IID_ITABLECELLTHREAD));
    if (!cell)
        return kFalse;
    // The cell's text runs up to its end marker; a caret may stand before the marker.
    const int32 marker = thread->GetTextStart() + thread->GetTextSpan() - 1;
    const GridAddress at = cell->GetGridAddress();
    // Example: a cell thread starting at 10 with span 5 has its marker at 14, so a range 11..14 or
    // a caret at 14 is accepted. An end of 15 reaches past the marker and is refused, as are
    // negative grid coordinates.
    if (range.End() > marker || at.row < 0 || at.col < 0)
        return kFalse;
    // The outputs are written only here, so on every false return table and anchor keep the
    // caller's values.
    table = cell->GetTableRef();
    anchor = at;
    return kTrue;
}

} // namespace SelectionTargets

namespace {

/// The story and range held by a text-selection boss.
struct HeldText
{
    UIDRef story;
    RangeData range;
};

HeldText ReadHeldText(const IPMUnknown* self)
{
    // A default HeldText, with a null story, stands for no text. It is returned when either
    // interface is missing or the held story has no database.
    HeldText held;
    InterfacePtr<IUIDData> story(self, PMIID(IID_IUIDDATA));
    InterfacePtr<IRangeData> range(self, PMIID(IID_IRANGEDATA));
    if (story && range && story->GetRef().GetDataBase()) {
        held.story = story->GetRef();
        // IRangeData holds a start and a count, which become a start/end range: start 5 with count
        // 3 gives 5..8.
        held.range = RangeData(range->GetStart(), range->GetStart() + range->GetCount());
    }
    return held;
}

class TableSelectionTarget : public CPMUnknown<ITableTarget>
{
public:
    explicit TableSelectionTarget(IPMUnknown* boss) : CPMUnknown<ITableTarget>(boss) {}

    ITableModel* QueryModel() const override
    {
        // The model comes from GetModelRef, so a boss without IUIDData leads to instantiating
        // UIDRef::gNull.
        return static_cast<ITableModel*>(GetModelRef().Instantiate(PMIID(IID_ITABLEMODEL)));
    }
    UIDRef GetModelRef() const override
    {
        InterfacePtr<IUIDData> table(this, PMIID(IID_IUIDDATA));
        // Without IUIDData the target names no table and answers UIDRef::gNull. GetRange likewise
        // gives an empty GridArea without IGridAreaData.
        return table ? table->GetRef() : UIDRef::gNull;
    }
    GridArea GetRange() const override
    {
        InterfacePtr<IGridAreaData> area(this, PMIID(IID_IGRIDAREADATA));
        return area ? area->GetGridArea() : GridArea();
    }
};

/// The table target of a text selection: the cell that holds the selected text, read anew on every call.
class TextSelectionTableTarget : public CPMUnknown<ITableTarget>
{
public:
    explicit TextSelectionTableTarget(IPMUnknown* boss) : CPMUnknown<ITableTarget>(boss) {}

    ITableModel* QueryModel() const override
    {
        return static_cast<ITableModel*>(GetModelRef().Instantiate(PMIID(IID_ITABLEMODEL)));
    }
    UIDRef GetModelRef() const override
    {
        UIDRef table;
        GridAddress anchor;
        const HeldText held = ReadHeldText(this);
        // The table is worked out from the held text on each call, so it follows the text
        // selection. Text outside any cell gives UIDRef::gNull.
        return SelectionTargets::FindCellOfRange(held.story, held.range, table, anchor) ? table : UIDRef::gNull;
    }
    GridArea GetRange() const override
    {
        UIDRef table;
        GridAddress anchor;
        const HeldText held = ReadHeldText(this);
        if (!SelectionTargets::FindCellOfRange(held.story, held.range, table, anchor))
            return GridArea();
        InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
        // The range is the model's cell area for the anchor. It is empty when the text is not in
        // one cell or the table answers no model.
        return model ? model->GetCellArea(anchor) : GridArea();
    }
};

class TextSelectionTarget : public CPMUnknown<ITextTarget>
{
public:
    explicit TextSelectionTarget(IPMUnknown* boss) : CPMUnknown<ITextTarget>(boss) {}

    UIDRef GetTextModel() const override { return ReadHeldText(this).story; }
    RangeData GetRange() const override { return ReadHeldText(this).range; }
    ITextFocus* QueryTextFocus() const override
    {
        // The focus offered is this boss's own ITextFocus, and only while a story with a database
        // is held.
        if (!ReadHeldText(this).story.GetDataBase())
            return nullptr;
        return static_cast<ITextFocus*>(QueryInterface(PMIID(IID_ITEXTFOCUS)));
    }
    ITextModel* QueryTextModel() const override
    {
        return static_cast<ITextModel*>(ReadHeldText(this).story.Instantiate(PMIID(IID_ITEXTMODEL)));
    }
    // A selection is judged by the held story existing in its database, not merely by the story
    // having a database.
    bool16 HasTextSelection() const override { return ReadHeldText(this).story.ExistsInDB(); }
    void SelectText(const UIDRef& story, const RangeData& range, bool16 makeVisible) override
    {
        // The selection is made through the active selection manager from ISelectionUtils, not
        // through this boss's own manager.
        InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
        InterfacePtr<ISelectionManager> manager(utils ? utils->QueryActiveSelection() : nullptr);
        // Views are invalidated only when the manager accepts the selection and makeVisible is
        // set.
        if (!manager || !manager->SelectText(story, range) || !makeVisible)
            return;
        IDataBase* db = story.GetDataBase();
        // The document is the root object of the story's database, and that document's views are
        // invalidated through IViewUtils.
        InterfacePtr<IDocument> document(db, db->GetRootUID(), PMIID(IID_IDOCUMENT));
        InterfacePtr<IViewUtils> views(UtilsBoss::QueryUtils<IViewUtils>());
        if (document && views)
            views->InvalidateViews(document);
    }
};

class TextFocus : public CPMUnknown<ITextFocus>
{
public:
    explicit TextFocus(IPMUnknown* boss) : CPMUnknown<ITextFocus>(boss) {}

    ITextModel* QueryModel() const override
    {
        return static_cast<ITextModel*>(GetModelRef().Instantiate(PMIID(IID_ITEXTMODEL)));
    }
    UIDRef GetModelRef() const override { return ReadHeldText(this).story; }
    int32 GetStart() const override { return ReadHeldText(this).range.Start(); }
    int32 GetEnd() const override { return ReadHeldText(this).range.End(); }
};

class TextSelectionView : public CPMUnknown<ISelectionView>
{
public:
    explicit TextSelectionView(IPMUnknown* boss) : CPMUnknown<ISelectionView>(boss) {}
    UIDRef GetShownStory() const override { return ReadHeldText(this).story; }
};

class TextInTableView : public CPMUnknown<ITextInTableView>
{
public:
    explicit TextInTableView(IPMUnknown* boss) : CPMUnknown<ITextInTableView>(boss) {}

    bool16 IsInTableCell() const override
    {
        UIDRef table;
        GridAddress anchor;
        const HeldText held = ReadHeldText(this);
        return SelectionTargets::FindCellOfRange(held.story, held.range, table, anchor);
    }
    int32 GetStartTextIndex() const override
    {
        const HeldText held = ReadHeldText(this);
        // -1 means no story is held; otherwise the result is the held range's start, and
        // GetEndTextIndex gives its end the same way.
        return held.story.GetDataBase() ? held.range.Start() : -1;
    }
    int32 GetEndTextIndex() const override
    {
        const HeldText held = ReadHeldText(this);
        return held.story.GetDataBase() ? held.range.End() : -1;
    }
};

} // namespace

void SelectionTargets::RegisterTargets()
{
    using namespace HostFactories;
    Register<TableSelectionTarget>(kTableSelectionTargetImpl);
    Register<TextSelectionTableTarget>(kTextSelectionTableTargetImpl);
    Register<TextSelectionTarget>(kTextSelectionTargetImpl);
    Register<TextFocus>(kTextFocusImpl);
    Register<TextSelectionView>(kTextSelectionViewImpl);
    Register<TextInTableView>(kTextInTableViewImpl);
}
