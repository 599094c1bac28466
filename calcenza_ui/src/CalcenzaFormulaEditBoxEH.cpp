#include "CalcenzaUIID.h"
#include "DVEditBoxEventHandler.h"
#include "IStartEndData.h"
#include "ITextEditSelection.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "WidgetUtils.h"

/// The formula box's event handler: when the box gives up the key focus it remembers the box's caret
/// range in the dialog, where the function list inserts.
class CalcenzaFormulaEditBoxEH : public DVEditBoxEventHandler
{
public:
    explicit CalcenzaFormulaEditBoxEH(IPMUnknown* boss) : DVEditBoxEventHandler(boss) {}

    bool16 WillGiveUpKeyFocus() override
    {
        InterfacePtr<ITextEditSelection> selection(this, PMIID(IID_ITEXTEDITSELECTION));
        InterfacePtr<IStartEndData> remembered(
            static_cast<IStartEndData*>(WidgetUtils::QueryParentFor(this, PMIID(IID_ISTARTENDDATA))));
        if (selection && remembered)
            remembered->Set(selection->GetSelectionStart(), selection->GetSelectionEnd());
        return kTrue;
    }
};

CREATE_PMINTERFACE(CalcenzaFormulaEditBoxEH, kCalcenzaFormulaEditBoxEHImpl);
