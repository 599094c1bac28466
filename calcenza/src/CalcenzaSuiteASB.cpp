#include "ICalcenzaSuite.h"

#include "CPMUnknown.h"
#include "CmdUtils.h"
#include "ErrorUtils.h"
#include "IIntegratorTarget.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>
#include <boost/ref.hpp>
#include <memory>

using namespace boost::placeholders;

/// The abstract part of the suite: runs each operation over the concrete parts of the current selection,
/// from the last to the first.
class CalcenzaSuiteASB : public CPMUnknown<ICalcenzaSuite>
{
public:
    explicit CalcenzaSuiteASB(IPMUnknown* boss) : CPMUnknown<ICalcenzaSuite>(boss) {}

    bool16 CanSortTable() const override { return AnyPart(boost::bind(&ICalcenzaSuite::CanSortTable, _1)); }
    bool16 CanInsertFormula() const override
    {
        return AnyPart(boost::bind(&ICalcenzaSuite::CanInsertFormula, _1));
    }
    bool16 HasFormula() const override { return AnyPart(boost::bind(&ICalcenzaSuite::HasFormula, _1)); }
    bool16 CanUpdateFormulas() const override
    {
        return AnyPart(boost::bind(&ICalcenzaSuite::CanUpdateFormulas, _1));
    }
    ErrorCode GetTableRef(UIDRef& table) const override
    {
        return EachPart(boost::bind(&ICalcenzaSuite::GetTableRef, _1, boost::ref(table)));
    }
    ErrorCode GetSortArea(GridArea& area, int32 scope) const override
    {
        return EachPart(boost::bind(&ICalcenzaSuite::GetSortArea, _1, boost::ref(area), boost::cref(scope)));
    }
    ErrorCode GetSelection(GridArea& area, int32& start, int32& end) const override
    {
        return EachPart(
            boost::bind(&ICalcenzaSuite::GetSelection, _1, boost::ref(area), boost::ref(start), boost::ref(end)));
    }
    ErrorCode GetFormula(K2Vector<WideString>& formula) const override
    {
        return EachPart(boost::bind(&ICalcenzaSuite::GetFormula, _1, boost::ref(formula)));
    }
    ErrorCode SetFormula(const K2Vector<WideString>& formula) override
    {
        return EachPart(boost::bind(&ICalcenzaSuite::SetFormula, _1, boost::cref(formula)));
    }
    ErrorCode GetLanguage(int16& index) const override
    {
        return EachPart(boost::bind(&ICalcenzaSuite::GetLanguage, _1, boost::ref(index)));
    }

private:
    typedef boost::function<bool16(ICalcenzaSuite*)> BoolOperation;
    typedef boost::function<ErrorCode(ICalcenzaSuite*)> ErrorOperation;

    /// The concrete parts of the current selection that carry the suite (the caller owns the list).
    ConcretePartList* Parts() const
    {
        InterfacePtr<IIntegratorTarget> target(this, PMIID(IID_IINTEGRATORTARGET));
        return target ? target->GetTargets(PMIID(IID_ICALCENZASUITE)) : nullptr;
    }

    /// The first part that answers true; false when none does. The global error code is not touched.
    bool16 AnyPart(const BoolOperation& operation) const
    {
        std::unique_ptr<ConcretePartList> parts(Parts());
        if (!parts)
            return kFalse;
        for (int32 i = parts->Length() - 1; i >= 0; --i)
            if (operation(static_cast<ICalcenzaSuite*>((*parts)[i])))
                return kTrue;
        return kFalse;
    }

    /// Calls the parts while they succeed, inside one command sequence, and leaves the last result as the
    /// global error code; 0 at once, with nothing touched, when there is no part.
    ErrorCode EachPart(const ErrorOperation& operation) const
    {
        std::unique_ptr<ConcretePartList> parts(Parts());
        if (!parts || parts->IsEmpty())
            return kSuccess;
        ErrorCode result = kSuccess;
        {
            CmdUtils::SequenceContext sequence;
            for (int32 i = parts->Length() - 1; i >= 0 && result == kSuccess; --i) {
                (void)sequence.GetState();
                result = operation(static_cast<ICalcenzaSuite*>((*parts)[i]));
                ErrorUtils::PMSetGlobalErrorCode(result);
            }
        }
        // Ending a top-level sequence clears the global error code; the caller finds the result there.
        ErrorUtils::PMSetGlobalErrorCode(result);
        return result;
    }
};

CREATE_PMINTERFACE(CalcenzaSuiteASB, kCalcenzaSuiteASBImpl);
