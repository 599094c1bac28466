/*
 * Runs the formula dialog in three steps, each working out the edited cell from the dialog data's
 * text start through the formula utilities. Opening fills the format and function lists, then
 * shows either a proposed formula for a new one or the stored formula turned back into its typed
 * form. Validation turns the typed text into its stored form, parses it, checks the format, and
 * refuses with an alert. Applying repeats the conversion and writes the stored formula and the
 * format name into the data, and cancelling sets the dialog's bool data to false.
 */
#include "CDialogController.h"
#include "CalcenzaUIID.h"
#include "CalcenzaUIUtils.h"
#include "IActiveContext.h"
#include "IBoolData.h"
#include "ICalcenzaFormulaUIData.h"
#include "ICalcenzaFormulaUtils.h"
#include "ICalcenzaSuite.h"
#include "IDropDownListController.h"
#include "ISelectionManager.h"
#include "IStringListControlData.h"
#include "ISession.h"
#include "ImplementationFactory.h"

/// The formula dialog's controller: shows the formula in its typed form with the format lists, refuses a
/// formula or a format that the formula utilities reject, and stores the formula's stored form and format
/// name in the dialog's data.
class CalcenzaFormulaDialogController : public CDialogController
{
public:
    explicit CalcenzaFormulaDialogController(IPMUnknown* boss) : CDialogController(boss) {}

    // The table here is read from the selection's suite, while the other steps read it from the
    // dialog data. If the suite, a table, the utils or the data is missing, every field is left as
    // it was.
    void InitializeDialogFields(IActiveContext* context) override
    {
        ISelectionManager* selection = context ? context->GetContextSelection() : nullptr;
        InterfacePtr<ICalcenzaSuite> suite(
            selection ? static_cast<ICalcenzaSuite*>(selection->QueryIntegratorSuite(PMIID(IID_ICALCENZASUITE)))
                      : nullptr);
        UIDRef table = UIDRef::gNull;
        if (suite)
            suite->GetTableRef(table);
        InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        InterfacePtr<ICalcenzaFormulaUIData> data(this, PMIID(IID_ICALCENZAFORMULAUIDATA));
        if (!suite || table == UIDRef::gNull || !utils || !data)
            return;

        K2Vector<PMString> formats;
        utils->FillFormatList(formats);
        InterfacePtr<IStringListControlData> formatList(QueryListControlDataInterface(kCalcenzaFormulaFormatWidgetID));
        if (formatList) {
            // The list is cleared before the names are added, so it holds only the formats from
            // this call.
            formatList->Clear(kFalse, kFalse);
            for (const PMString& name : formats)
                formatList->AddString(name, IStringListControlData::kEnd, kFalse, kFalse);
        }
        // The first format is shown by default; for an existing formula it is replaced below by
        // the formula's own format.
        if (!formats.empty())
            SetText(kCalcenzaFormulaFormatWidgetID, formats.front());

        K2Vector<PMString> functions;
        utils->FillFunctionList(functions);
        InterfacePtr<IStringListControlData> functionList(
            QueryListControlDataInterface(kCalcenzaFormulaFunctionListWidgetID));
        if (functionList) {
            functionList->Clear(kFalse, kFalse);
            for (const PMString& name : functions)
                functionList->AddString(name, IStringListControlData::kEnd, kFalse, kFalse);
        }
        InterfacePtr<IDropDownListController> chosen(
            static_cast<IDropDownListController*>(QueryWidgetInterface(kCalcenzaFormulaFunctionListWidgetID,
                                                                       PMIID(IID_IDROPDOWNLISTCONTROLLER))));
        // Selecting -1 leaves no function chosen when the dialog opens.
        if (chosen)
            chosen->Select(-1, kTrue, kFalse);

        SetText(kCalcenzaFormulaExampleWidgetID, PMString());

        // A new formula starts as "=" and is passed to ProposeFormula for the cell at the text
        // start; the format stays the first one in the list.
        if (data->GetIsNew()) {
            WideString formula("=");
            utils->ProposeFormula(table, data->GetTextStart(), formula);
            SetText(kCalcenzaFormulaTextWidgetID, PMString(formula));
            return;
        }
        WideString typed;
        // The typed form is shown only when the conversion succeeds; otherwise the text widget
        // keeps whatever it held.
        if (utils->ToDisplayForm(table, CellOf(utils, table, data->GetTextStart()), data->GetStoredFormula(), typed) ==
            kSuccess)
            SetText(kCalcenzaFormulaTextWidgetID, PMString(typed));
        PMString format(data->GetFormulaFormat());
        // A format that FindFormat places at index 0 is shown as the name GetFormatName gives for
        // index 0, with kTrue here and kFalse in ApplyDialogFields.
        if (utils->FindFormat(format) == 0)
            utils->GetFormatName(format, 0, kTrue);
        SetText(kCalcenzaFormulaFormatWidgetID, format);
    }

    WidgetID ValidateDialogFields(IActiveContext*) override
    {
        InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        InterfacePtr<ICalcenzaFormulaUIData> data(this, PMIID(IID_ICALCENZAFORMULAUIDATA));
        // Without the utils or the data, the fields are accepted unchecked.
        if (!utils || !data)
            return kDefaultWidgetId;
        const UIDRef table = data->GetTable();
        const GridAddress cell = CellOf(utils, table, data->GetTextStart());
        WideString stored;
        // The formula is parsed only after it converts, so formulaError keeps the first failure of
        // the two steps.
        ErrorCode formulaError =
            utils->ToStoredForm(table, cell, GetTextControlData(kCalcenzaFormulaTextWidgetID).AsWide(), stored);
        if (formulaError == kSuccess)
            formulaError = utils->ParseFormula(table, cell, stored);

        const PMString format = GetTextControlData(kCalcenzaFormulaFormatWidgetID);
        // A format is refused only when it is neither a listed format nor a valid sample.
        const bool formatError = utils->FindFormat(format) < 0 && !utils->IsValidFormatSample(format.AsWide());

        // Formula errors take priority: the format is reported only when the formula passed. A
        // failure returns the text widget's ID instead of kDefaultWidgetId.
        if (formulaError != kSuccess)
            CalcenzaUIUtils::ShowAlert(formulaError == kCalcenzaHeaderCellsError
                                           ? "0xe7180kS_Message_FormulaError_HeaderCells"
                                           : "0xe7180kS_Message_FormulaError",
                                       false);
        else if (formatError)
            CalcenzaUIUtils::ShowAlert("0xe7180kS_Message_FormatError", false);
        else
            return kDefaultWidgetId;
        return kCalcenzaFormulaTextWidgetID;
    }

    void ApplyDialogFields(IActiveContext*, const WidgetID&) override
    {
        InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        InterfacePtr<ICalcenzaFormulaUIData> data(this, PMIID(IID_ICALCENZAFORMULAUIDATA));
        if (!utils || !data)
            return;
        const UIDRef table = data->GetTable();
        WideString stored;
        utils->ToStoredForm(table, CellOf(utils, table, data->GetTextStart()),
                            GetTextControlData(kCalcenzaFormulaTextWidgetID).AsWide(), stored);
        data->SetStoredFormula(stored);

        // Without a format widget, the format already in the data is left unchanged.
        if (!CalcenzaUIUtils::FindWidget(this, kCalcenzaFormulaFormatWidgetID))
            return;
        PMString format = GetTextControlData(kCalcenzaFormulaFormatWidgetID);
        if (utils->FindFormat(format) == 0)
            utils->GetFormatName(format, 0, kFalse);
        data->SetFormulaFormat(format.AsWide());
    }

    void CancelDialog() override
    {
        // A false value marks the dialog as not confirmed for whoever reads this bool data
        // afterwards.
        InterfacePtr<IBoolData> confirmed(this, PMIID(IID_IBOOLDATA));
        if (confirmed)
            confirmed->Set(kFalse);
    }

private:
    static GridAddress CellOf(const ICalcenzaFormulaUtils* utils, const UIDRef& table, int32 textIndex)
    {
        // It starts at kBadCoord in both coordinates, so a text index that GetCellOfTextIndex does
        // not resolve yields that address.
        GridAddress cell(kBadCoord, kBadCoord);
        utils->GetCellOfTextIndex(table, textIndex, cell);
        return cell;
    }

    /// Sets a text from data: not translated, with notification.
    void SetText(WidgetID id, PMString text)
    {
        text.SetTranslatable(kFalse);
        SetTextControlData(id, text, nullptr, kTrue, kTrue);
    }
};

// Registers this controller under kCalcenzaFormulaDialogControllerImpl.
CREATE_PMINTERFACE(CalcenzaFormulaDialogController, kCalcenzaFormulaDialogControllerImpl);
