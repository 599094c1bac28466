/*
 * Spreads the styling selection suite over the host's selection architecture. The abstract part
 * forwards each call to the concrete parts of the current selection, and each concrete part
 * answers for one kind of selection: table cells, text, or layout page items. Queries go through
 * AnyPart, which stops at the first part answering true, and actions go through EachPart, which
 * calls every part; both visit the parts from last to first. Concrete parts that cannot handle a
 * call return kFalse or do nothing, and the apply calls hand the work to IQvStylingUtils.
 */
#include "IQvStylingSelectionSuite.h"

#include "CPMUnknown.h"
#include "IHierarchy.h"
#include "IIntegratorTarget.h"
#include "ILayoutTarget.h"
#include "IMultiColumnTextFrame.h"
#include "IQvStylingUtils.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "ITableModel.h"
#include "ITableTarget.h"
#include "ITextFocus.h"
#include "ITextModel.h"
#include "ITextTarget.h"
#include "ITextThread.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "TableIDs.h"
#include "TableSelectionPoint.h"
#include "TextHitTest.h"
#include "PersistUtils.h"

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/ref.hpp>
#include <memory>

using namespace boost::placeholders;

/// The abstract part: each operation goes to the concrete parts of the current selection that carry the
/// suite, from the last to the first.
class GildenSelectionSuiteASB : public CPMUnknown<IQvStylingSelectionSuite>
{
public:
    explicit GildenSelectionSuiteASB(IPMUnknown* boss) : CPMUnknown<IQvStylingSelectionSuite>(boss) {}

    // The selection counts as empty as soon as any one part reports itself empty.
    bool16 IsSelectionEmpty() override { return AnyPart(boost::bind(&IQvStylingSelectionSuite::IsSelectionEmpty, _1)); }
    void GetSelectedItems(UIDList& items) override
    {
        // Every part gets the same list; the parts here replace it rather than add to it, so the
        // earliest part in the list that assigns, being visited last, decides the result.
        EachPart(boost::bind(&IQvStylingSelectionSuite::GetSelectedItems, _1, boost::ref(items)));
    }
    bool16 GetTextSelection(RangeData& range) override
    {
        // The walk stops at the part that returns kTrue, so that part makes the last write to
        // range.
        return AnyPart(boost::bind(&IQvStylingSelectionSuite::GetTextSelection, _1, boost::ref(range)));
    }
    void SelectText(const UIDRef& story, const RangeData& range) override
    {
        EachPart(boost::bind(&IQvStylingSelectionSuite::SelectText, _1, boost::cref(story), boost::cref(range)));
    }
    void CollapseTextSelection() override { EachPart(boost::bind(&IQvStylingSelectionSuite::CollapseTextSelection, _1)); }
    void ApplyGilden(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes, ILibrary* library,
                     const UIDList& targets, const PMString& itemName) override
    {
        // Every part applies the package to its own selection; the library pointer is passed
        // through as it is.
        EachPart(boost::bind(&IQvStylingSelectionSuite::ApplyGilden, _1, boost::cref(items), boost::cref(codes), library,
                             boost::cref(targets), boost::cref(itemName)));
    }
    bool16 IsPointInText(const UIDRef& item, const PMPoint& point) override
    {
        // True as soon as one part finds the point in its text.
        return AnyPart(boost::bind(&IQvStylingSelectionSuite::IsPointInText, _1, boost::cref(item), boost::cref(point)));
    }
    bool16 IsPointInTable(const UIDRef& item, const PMPoint& point) override
    {
        return AnyPart(boost::bind(&IQvStylingSelectionSuite::IsPointInTable, _1, boost::cref(item), boost::cref(point)));
    }

private:
    // Returns a list the caller owns and deletes, or nullptr when the boss has no integrator
    // target.
    ConcretePartList* Parts() const
    {
        InterfacePtr<IIntegratorTarget> target(this, PMIID(IID_IINTEGRATORTARGET));
        return target ? target->GetTargets(PMIID(IID_IQVSTYLINGSELECTIONSUITE)) : nullptr;
    }
    bool16 AnyPart(const boost::function<bool16(IQvStylingSelectionSuite*)>& operation) const
    {
        std::unique_ptr<ConcretePartList> parts(Parts());
        // Counts down from the last index, for example 2, 1, 0 for three parts; with no list, i
        // starts at -1 and the loop does nothing. A true answer ends the walk, so parts nearer the
        // front are not asked.
        for (int32 i = parts ? parts->Length() - 1 : -1; i >= 0; --i)
            if (operation(static_cast<IQvStylingSelectionSuite*>((*parts)[i])))
                return kTrue;
        return kFalse;
    }
    void EachPart(const boost::function<void(IQvStylingSelectionSuite*)>& operation) const
    {
        std::unique_ptr<ConcretePartList> parts(Parts());
        // Unlike AnyPart, calls every part whatever the earlier calls did.
        for (int32 i = parts ? parts->Length() - 1 : -1; i >= 0; --i)
            operation(static_cast<IQvStylingSelectionSuite*>((*parts)[i]));
    }
};

CREATE_PMINTERFACE(GildenSelectionSuiteASB, kGildenSelectionSuiteASBImpl);

/// The table part: the selected cells of one table.
class GildenISuiteTableCSB : public CPMUnknown<IQvStylingSelectionSuite>
{
public:
    explicit GildenISuiteTableCSB(IPMUnknown* boss) : CPMUnknown<IQvStylingSelectionSuite>(boss) {}

    bool16 IsSelectionEmpty() override
    {
        // Without a table target the part counts as empty.
        InterfacePtr<ITableTarget> target(this, PMIID(IID_ITABLETARGET));
        if (!target)
            return kTrue;
        const GridArea area = target->GetRange();
        // Empty when the area spans no rows or no columns, for example topRow 2 and bottomRow 2.
        return !(area.topRow < area.bottomRow) || !(area.leftCol < area.rightCol);
    }
    void GetSelectedItems(UIDList& items) override
    {
        InterfacePtr<ITableTarget> target(this, PMIID(IID_ITABLETARGET));
        InterfacePtr<ITableModel> model(target ? target->QueryModel() : nullptr);
        // Leaves the list untouched when the model cannot be resolved; otherwise the list becomes
        // the single table model.
        if (model)
            items = UIDList(target->GetModelRef());
    }
    // A cell selection has no text range, and the text calls do nothing here.
    bool16 GetTextSelection(RangeData&) override { return kFalse; }
    void SelectText(const UIDRef&, const RangeData&) override {}
    void CollapseTextSelection() override {}
    void ApplyGilden(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes, ILibrary* library,
                     const UIDList& targets, const PMString& itemName) override
    {
        InterfacePtr<ITableTarget> target(this, PMIID(IID_ITABLETARGET));
        InterfacePtr<ITableModel> model(target ? target->QueryModel() : nullptr);
        InterfacePtr<IQvStylingUtils> utils(UtilsBoss::QueryUtils<IQvStylingUtils>());
        // Applies the package to the selected cell area and tags the items with kTagItems.
        if (model && utils)
            utils->ApplyToTableSelection(items, codes, library, targets, target->GetRange(), itemName,
                                         IQvStylingUtils::kTagItems);
    }
    bool16 IsPointInText(const UIDRef&, const PMPoint&) override { return kFalse; }
    bool16 IsPointInTable(const UIDRef& item, const PMPoint& point) override
    {
        InterfacePtr<ITableTarget> target(this, PMIID(IID_ITABLETARGET));
        // The hit test is left to IsPointInSelectedCells with this part's table target.
        return IsPointInSelectedCells(target, item, point);
    }
};

CREATE_PMINTERFACE(GildenISuiteTableCSB, kGildenISuiteTableCSBImpl);

/// The text part: a caret or a range of one story.
class GildenISuiteTextCSB : public CPMUnknown<IQvStylingSelectionSuite>
{
public:
    explicit GildenISuiteTextCSB(IPMUnknown* boss) : CPMUnknown<IQvStylingSelectionSuite>(boss) {}

    bool16 IsSelectionEmpty() override
    {
        InterfacePtr<ITextTarget> target(this, PMIID(IID_ITEXTTARGET));
        InterfacePtr<ITextFocus> focus(target ? target->QueryTextFocus() : nullptr);
        // A caret with a text focus counts as a selection; only the lack of a focus makes it
        // empty.
        return !focus;
    }
    void GetSelectedItems(UIDList& items) override
    {
        InterfacePtr<ITextTarget> target(this, PMIID(IID_ITEXTTARGET));
        if (target)
            items = UIDList(target->GetTextModel());
    }
    bool16 GetTextSelection(RangeData& range) override
    {
        InterfacePtr<ITextTarget> target(this, PMIID(IID_ITEXTTARGET));
        if (!target)
            return kFalse;
        // Succeeds whenever a target exists, even when the range is only a caret.
        range = target->GetRange();
        return kTrue;
    }
    void SelectText(const UIDRef& story, const RangeData& range) override
    {
        InterfacePtr<ITextTarget> target(this, PMIID(IID_ITEXTTARGET));
        if (target)
            target->SelectText(story, range, kTrue);
    }
    void CollapseTextSelection() override
    {
        InterfacePtr<ITextTarget> target(this, PMIID(IID_ITEXTTARGET));
        if (!target)
            return;
        const RangeData range = target->GetRange();
        // Collapses to a caret at the range's start, in the target's own story.
        target->SelectText(target->GetTextModel(), RangeData(range.Start(), range.Start()), kTrue);
    }
    void ApplyGilden(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes, ILibrary* library,
                     const UIDList& targets, const PMString&) override
    {
        InterfacePtr<ITextTarget> target(this, PMIID(IID_ITEXTTARGET));
        InterfacePtr<IQvStylingUtils> utils(UtilsBoss::QueryUtils<IQvStylingUtils>());
        if (!target || !utils)
            return;
        RangeData range = target->GetRange();
        InterfacePtr<ITextModel> model(target->QueryTextModel());
        if (range.IsInsertionPoint() && model)
            range = model->GetRangeOfIndex(range.Start()); // a caret stands for the text that holds it
        // The text part does not use itemName.
        utils->ApplyGildenToText(items, codes, library, targets, range);
    }
    /// Whether the character under the point (pasteboard coordinates) lies in the selected range: the item
    /// is the text frame that shows the selected story, and the point lies on its text.
    bool16 IsPointInText(const UIDRef& item, const PMPoint& point) override
    {
        InterfacePtr<ITextTarget> target(this, PMIID(IID_ITEXTTARGET));
        // Without a text selection, no point can lie in it.
        if (!target || !target->HasTextSelection())
            return kFalse;
        const RangeData range = target->GetRange();
        InterfacePtr<ITextModel> model(target->QueryTextModel());
        if (!model)
            return kFalse;
        InterfacePtr<IMultiColumnTextFrame> frame(item, PMIID(IID_IMULTICOLUMNTEXTFRAME));
        // The frame must belong to the same database as the story and must show that very story.
        if (!frame || item.GetDataBase() != ::GetDataBase(model) || frame->GetTextModelUID() != ::GetUID(model))
            return kFalse;
        int32 index = -1;
        // True only when the hit test finds a character index and the selected range contains it.
        return TextHitTest::GetIndexAtPoint(item, point, &index) && range.Contains(index) ? kTrue : kFalse;
    }
    bool16 IsPointInTable(const UIDRef&, const PMPoint&) override { return kFalse; }
};

CREATE_PMINTERFACE(GildenISuiteTextCSB, kGildenISuiteTextCSBImpl);

/// The layout part: selected page items.
class GdLayoutSelectionSuiteCSB : public CPMUnknown<IQvStylingSelectionSuite>
{
public:
    explicit GdLayoutSelectionSuiteCSB(IPMUnknown* boss) : CPMUnknown<IQvStylingSelectionSuite>(boss) {}

    bool16 IsSelectionEmpty() override
    {
        InterfacePtr<ILayoutTarget> target(this, PMIID(IID_ILAYOUTTARGET));
        // Only whether the target's item list is empty matters here.
        return target->GetItemList(0, 0).IsEmpty();
    }
    void GetSelectedItems(UIDList& items) override
    {
        InterfacePtr<ILayoutTarget> target(this, PMIID(IID_ILAYOUTTARGET));
        items = target->GetItemList(1, 0);
    }
    bool16 GetTextSelection(RangeData& range) override
    {
        // Layout selections hold no text, so the range is reset before kFalse is returned.
        range = RangeData(0, 0);
        return kFalse;
    }
    void SelectText(const UIDRef&, const RangeData&) override {}
    void CollapseTextSelection() override {}
    void ApplyGilden(const K2Vector<LibraryAssetID>& items, const K2Vector<int32>& codes, ILibrary* library,
                     const UIDList& targets, const PMString& itemName) override
    {
        InterfacePtr<IQvStylingUtils> utils(UtilsBoss::QueryUtils<IQvStylingUtils>());
        if (utils)
            utils->ApplyToLayoutSelection(items, codes, library, targets, itemName, IQvStylingUtils::kTagItems);
    }
    bool16 IsPointInText(const UIDRef&, const PMPoint&) override { return kFalse; }
    bool16 IsPointInTable(const UIDRef&, const PMPoint&) override { return kFalse; }
};

// Registers the layout part under its implementation ID.
CREATE_PMINTERFACE(GdLayoutSelectionSuiteCSB, kGdLayoutSelectionSuiteCSBImpl);
