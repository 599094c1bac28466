/*
 * Reacts to a choice in the formula dialog's function list by showing the chosen function's
 * example and writing the function's name with "()" into the formula box. The name goes over the
 * caret range remembered in an IStartEndData on the dialog, which the formula box's event handler
 * fills when the box gives up the key focus and which this observer updates after each insertion.
 * The caret is then placed after the insertion, or between its parentheses. The list's selected
 * index is also the function's index for ICalcenzaFormulaUtils.
 */
#include "CDialogObserver.h"
#include "CalcenzaUIID.h"
#include "CalcenzaUIUtils.h"
#include "ICalcenzaFormulaUtils.h"
#include "IDropDownListController.h"
#include "IStartEndData.h"
#include "ISubject.h"
#include "ITextControlData.h"
#include "ITextEditSelection.h"
#include "IWindow.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "WidgetUtils.h"

#include <algorithm>

/// Inserts the function chosen in the formula dialog's function list into the formula box, at the caret
/// range the box had when it last gave up the focus, and shows the function's example.
class CalcenzaFormulaDialogObserver : public CDialogObserver
{
public:
    explicit CalcenzaFormulaDialogObserver(IPMUnknown* boss) : CDialogObserver(boss) {}

    void AutoAttach() override
    {
        CDialogObserver::AutoAttach();
        AttachToWidget(kCalcenzaFormulaFunctionListWidgetID, PMIID(IID_ISTRINGLISTCONTROLDATA));
    }

    void AutoDetach() override
    {
        DetachFromWidget(kCalcenzaFormulaFunctionListWidgetID, PMIID(IID_ISTRINGLISTCONTROLDATA));
        CDialogObserver::AutoDetach();
    }

    void Update(const ClassID& theChange, ISubject* theSubject, const PMIID& protocol, void* changedBy) override
    {
        CDialogObserver::Update(theChange, theSubject, protocol, changedBy);
        // Only a change of the function list's selection inserts anything; every other message
        // gets just the base handling.
        if (theChange != ClassID(kPopupChangeStateMessage) || protocol != PMIID(IID_ISTRINGLISTCONTROLDATA) ||
            WidgetOf(theSubject) != kCalcenzaFormulaFunctionListWidgetID)
            return;
        InterfacePtr<IDropDownListController> chosen(theSubject, PMIID(IID_IDROPDOWNLISTCONTROLLER));
        InterfacePtr<ITextControlData> chosenText(theSubject, PMIID(IID_ITEXTCONTROLDATA));
        InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        // A missing controller reads as no selection, -1, so nothing is inserted.
        const int32 index = chosen ? chosen->GetSelected() : -1;
        if (index < 0 || !chosenText || !utils)
            return; // nothing chosen: nothing to insert
        const PMString name = chosenText->GetString();

        WideString example;
        utils->GetFunctionExample(example, index);
        SetText(kCalcenzaFormulaExampleWidgetID, PMString(example));

        IControlView* box = CalcenzaUIUtils::FindWidget(this, kCalcenzaFormulaTextWidgetID);
        InterfacePtr<ITextControlData> boxText(box, PMIID(IID_ITEXTCONTROLDATA));
        InterfacePtr<ITextEditSelection> boxSelection(box, PMIID(IID_ITEXTEDITSELECTION));
        InterfacePtr<IStartEndData> remembered(this, PMIID(IID_ISTARTENDDATA));
        if (!boxText || !boxSelection || !remembered)
            return;

        PMString formula = boxText->GetString();
        const int32 length = formula.CharCount();
        int32 start = remembered->GetStart();
        const int32 end = remembered->GetEnd();
        // A caret before the leading "=", or one outside the text, inserts at the end.
        if (start < 1 || start > length)
            start = length;
        // Worked example: on "=SUM(A1)" (length 8), a remembered range of 1 to 4 removes "SUM", so
        // choosing MAX gives "=MAX()(A1)". A range of 0 to 0 moves start to 8 and removes nothing.
        // An end before start also removes nothing, and an end past the text is cut to its length.
        const int32 removeEnd = std::min(length, std::max(end, start));
        formula.Remove(start, removeEnd - start);
        PMString inserted(name);
        inserted += "()";
        formula.Insert(inserted, start);
        SetText(kCalcenzaFormulaTextWidgetID, formula);

        // With ABS inserted at 1, the caret is 1 + 5 = 6, or 5 between the parentheses when the
        // token type is 2.
        int32 caret = start + inserted.CharCount();
        if (utils->GetFunctionTokenType(index) == 2)
            --caret; // between the parentheses
        boxSelection->Select(caret, caret);
        // Keeps the remembered range at the new caret, so a next choice inserts after this one
        // even before the box next gives up the focus.
        remembered->Set(caret, caret);
        InterfacePtr<IWindow> window(static_cast<IWindow*>(WidgetUtils::QueryParentFor(box, PMIID(IID_IWINDOW))));
        InterfacePtr<IWindowFocus> focus(window.get(), PMIID(IID_IWINDOWFOCUS));
        if (focus)
            focus->SetKeyFocus(box);
        // The caret is set again after the box takes the key focus, so the box ends with it
        // whatever taking the focus did to the selection.
        boxSelection->Select(caret, caret);
    }

private:
    // Writes a text, marked not to be translated, into a dialog widget; does nothing when the
    // widget has no text data.
    void SetText(WidgetID id, PMString text)
    {
        InterfacePtr<ITextControlData> data(CalcenzaUIUtils::FindWidget(this, id), PMIID(IID_ITEXTCONTROLDATA));
        text.SetTranslatable(kFalse);
        if (data)
            data->SetString(text, kTrue, kTrue);
    }
};

CREATE_PMINTERFACE(CalcenzaFormulaDialogObserver, kCalcenzaFormulaDialogObserverImpl);
