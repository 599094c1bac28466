/*
 * Watches the sorting dialog's three column lists and, on each change, enables or disables the
 * keys after the changed one. Choosing a column enables that key's order and type and the next
 * column list. Choosing index 0 resets every later list to index 0 and disables it with its order
 * and type.
 */
#include "CDialogObserver.h"
#include "CalcenzaSortingDialogKeys.h"
#include "CalcenzaUIUtils.h"
#include "IDropDownListController.h"
#include "ISubject.h"
#include "ImplementationFactory.h"

using namespace CalcenzaSortingDialogKeys;

/// Keeps the sorting dialog's keys in order: a key is usable only while the key before it names a column.
class CalcenzaSortingDialogObserver : public CDialogObserver
{
public:
    explicit CalcenzaSortingDialogObserver(IPMUnknown* boss) : CDialogObserver(boss) {}

    void AutoAttach() override
    {
        CDialogObserver::AutoAttach();
        for (int32 key = 0; key < 3; ++key)
            AttachToWidget(kColumn[key], PMIID(IID_ISTRINGLISTCONTROLDATA));
    }

    void AutoDetach() override
    {
        // Detaches in the reverse of the attach order.
        for (int32 key = 2; key >= 0; --key)
            DetachFromWidget(kColumn[key], PMIID(IID_ISTRINGLISTCONTROLDATA));
        CDialogObserver::AutoDetach();
    }

    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override
    {
        CDialogObserver::Update(theChange, theSubject, protocol, changedBy);
        if (theChange != ClassID(kPopupChangeStateMessage) || protocol != PMIID(IID_ISTRINGLISTCONTROLDATA))
            return;
        const WidgetID changed = WidgetOf(theSubject);
        int32 key = 0;
        // key ends at 3 when the message came from none of the column lists.
        while (key < 3 && kColumn[key] != changed)
            ++key;
        if (key == 3)
            return;
        InterfacePtr<IDropDownListController> chosen(theSubject, PMIID(IID_IDROPDOWNLISTCONTROLLER));
        // A missing controller counts as an unused key.
        const bool used = chosen && chosen->GetSelected() > 0;
        SetKeyEnabled(key, used);
        // Key 3 has no later key to change.
        if (key == 2)
            return;
        if (used) {
            // Only the next column list is enabled; its order and type follow when that list
            // itself picks a column.
            CalcenzaUIUtils::SetEnabled(this, kColumn[key + 1], true);
            return;
        }
        for (int32 later = key + 1; later < 3; ++later) {
            InterfacePtr<IDropDownListController> list(CalcenzaUIUtils::FindWidget(this, kColumn[later]),
                                                       PMIID(IID_IDROPDOWNLISTCONTROLLER));
            if (list)
                list->Select(0, kTrue, kFalse);
            CalcenzaUIUtils::SetEnabled(this, kColumn[later], false);
            SetKeyEnabled(later, false);
        }
    }

private:
    void SetKeyEnabled(int32 key, bool enable)
    {
        CalcenzaUIUtils::SetEnabled(this, kAscending[key], enable);
        CalcenzaUIUtils::SetEnabled(this, kDescending[key], enable);
        CalcenzaUIUtils::SetEnabled(this, kType[key], enable);
    }
};

CREATE_PMINTERFACE(CalcenzaSortingDialogObserver, kCalcenzaSortingDialogObserverImpl);
