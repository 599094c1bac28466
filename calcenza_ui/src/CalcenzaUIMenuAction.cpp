/*
 * Drives the table-formula menu. UpdateActionStates enables and names each action from the table
 * suite of the current selection and from the front document, and DoAction checks the same
 * conditions again before running an action. Sorting and formula editing open a modal dialog, seed
 * its panel's data, set a confirmation flag, and act only if the flag is still set after Open
 * returns. Updates and the formula-marking switch go straight to ICalcenzaFormulaUtils or to a
 * command. Sort options pass from the session workspace to the dialog, then back through a command
 * before the sort runs.
 */
#include "CActionComponent.h"
#include "CalcenzaUIID.h"
#include "CalcenzaUIUtils.h"
#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "IActiveContext.h"
#include "IApplication.h"
#include "IBoolData.h"
#include "ICalcenzaFormulaSettings.h"
#include "ICalcenzaFormulaUIData.h"
#include "ICalcenzaFormulaUtils.h"
#include "ICalcenzaSetFormulaSettingsCmdData.h"
#include "ICalcenzaSortUtils.h"
#include "ICalcenzaSortingData.h"
#include "ICalcenzaSuite.h"
#include "ICommand.h"
#include "IDocument.h"
#include "ISelectionManager.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "PersistUtils.h"
#include "UIDList.h"

/// The five table-formula menu actions: sort the table, insert or edit a formula, update the selection's
/// formulas, update all formulas of the front document, show or hide the marking of formula cells.
class CalcenzaUIMenuAction : public CActionComponent
{
public:
    explicit CalcenzaUIMenuAction(IPMUnknown* boss) : CActionComponent(boss) {}

    void UpdateActionStates(IActiveContext* context, IActionStateList* list, GSysPoint, IPMUnknown*) override
    {
        if (!list)
            return;
        IDocument* document = context ? context->GetContextDocument() : nullptr;
        InterfacePtr<ICalcenzaSuite> suite(QuerySuite(context));
        // Each listed action starts enabled, so the show/hide action, and any action not named
        // below, is always enabled.
        for (int32 i = 0; i < list->Length(); ++i) {
            const ActionID action = list->GetNthAction(i);
            bool enabled = true;
            if (action == kCalcenzaSortTableActionID) {
                enabled = suite && suite->CanSortTable();
            } else if (action == kCalcenzaInsertFormulaActionID) {
                // A selection with a formula names the action Edit, and one where a formula can go
                // names it Insert. Otherwise the action is disabled and keeps its last name.
                enabled = false;
                if (suite && suite->HasFormula()) {
                    list->SetNthActionName(i, Title("EditFormulaActionStringKey"));
                    enabled = true;
                } else if (suite && suite->CanInsertFormula()) {
                    list->SetNthActionName(i, Title("InsertFormulaActionStringKey"));
                    enabled = true;
                }
            } else if (action == kCalcenzaUpdateFormulaActionID) {
                enabled = suite && suite->CanUpdateFormulas();
            } else if (action == kCalcenzaUpdateAllFormulasActionID) {
                // Enabled for any front document, even one without formulas; DoAction then does
                // nothing.
                enabled = document != nullptr;
            } else if (action == kCalcenzaShowHideFormulasActionID) {
                // The title names the opposite of the current marking state.
                list->SetNthActionName(i, Title(ShowsFormulas(document) ? "HideFormulaActionStringKey"
                                                                        : "ShowFormulaActionStringKey"));
            }
            list->SetNthActionState(i, enabled ? IActionStateList::kEnabledAction
                                               : IActionStateList::kDisabled_Unselected);
        }
    }

    void DoAction(IActiveContext* context, ActionID action, GSysPoint, IPMUnknown*) override
    {
        IDocument* document = context ? context->GetContextDocument() : nullptr;
        InterfacePtr<ICalcenzaSuite> suite(QuerySuite(context));
        // Each branch checks its condition again before acting.
        if (action == kCalcenzaSortTableActionID) {
            if (suite && suite->CanSortTable())
                SortTable(suite);
        } else if (action == kCalcenzaInsertFormulaActionID) {
            if (suite)
                InsertOrEditFormula(suite, suite->HasFormula());
        } else if (action == kCalcenzaUpdateFormulaActionID) {
            if (suite && suite->CanUpdateFormulas())
                UpdateFormulas(suite);
        } else if (action == kCalcenzaUpdateAllFormulasActionID) {
            InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
            // Updating all runs only when the document has formulas.
            if (document && utils && utils->DocumentHasFormulas(::GetUIDRef(document)))
                utils->ProcessUpdateAllFormulasCmd(::GetUIDRef(document));
        } else if (action == kCalcenzaShowHideFormulasActionID) {
            ToggleFormulaMarking(document);
        }
    }

private:
    // Returns the selection's ICalcenzaSuite with a reference the caller owns, or null without a
    // context or selection.
    static ICalcenzaSuite* QuerySuite(IActiveContext* context)
    {
        ISelectionManager* selection = context ? context->GetContextSelection() : nullptr;
        return selection ? static_cast<ICalcenzaSuite*>(selection->QueryIntegratorSuite(PMIID(IID_ICALCENZASUITE)))
                         : nullptr;
    }

    // Looks up a string key and returns its translated text.
    static PMString Title(const char* key)
    {
        PMString title(key);
        title.Translate();
        return title;
    }

    /// The formula settings of the document's workspace, else of the session (one reference), or null.
    static ICalcenzaFormulaSettings* QuerySettings(IDocument* document)
    {
        // forget() hands the one reference out of the temporary, so the caller's InterfacePtr
        // releases it.
        if (document)
            return InterfacePtr<ICalcenzaFormulaSettings>(document->GetDocWorkSpace(),
                                                          PMIID(IID_ICALCENZAFORMULASETTINGS))
                .forget();
        return static_cast<ICalcenzaFormulaSettings*>(
            SessionData::QuerySessionWorkSpace(PMIID(IID_ICALCENZAFORMULASETTINGS)));
    }

    static bool ShowsFormulas(IDocument* document)
    {
        InterfacePtr<ICalcenzaFormulaSettings> settings(QuerySettings(document));
        return settings && settings->GetShowFormulas();
    }

    static void ToggleFormulaMarking(IDocument* document)
    {
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCalcenzaSetFormulaSettingsCmdBoss)));
        InterfacePtr<ICalcenzaSetFormulaSettingsCmdData> data(cmd.get(),
                                                              PMIID(IID_ICALCENZASETFORMULASETTINGSCMDDATA));
        if (!cmd || !data)
            return;
        // Asks for the opposite of the current marking, for the front document, or for gNull when
        // there is none; in that case ShowsFormulas read the session's settings.
        data->Set(!ShowsFormulas(document), document ? ::GetUIDRef(document) : UIDRef::gNull);
        CmdUtils::ProcessCommand(cmd);
    }

    static void UpdateFormulas(ICalcenzaSuite* suite)
    {
        InterfacePtr<IApplication> app(QuerySessionApplication());
        InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        // Nothing runs without the session application or the formula utilities.
        if (!app || !utils)
            return;
        UIDRef table = UIDRef::gNull;
        suite->GetTableRef(table);
        // The area and the text range start invalid; the suite fills whichever the selection has,
        // and both go to the update command.
        GridArea area(kBadCoord, kBadCoord, kBadCoord, kBadCoord);
        int32 start = -1, end = -1;
        suite->GetSelection(area, start, end);
        utils->ProcessUpdateFormulaCmd(table, area, start, end);
    }

    static void SortTable(ICalcenzaSuite* suite)
    {
        InterfacePtr<IApplication> app(QuerySessionApplication());
        InterfacePtr<ICalcenzaSortUtils> sortUtils(UtilsBoss::QueryUtils<ICalcenzaSortUtils>());
        if (!app || !sortUtils)
            return;
        UIDRef table = UIDRef::gNull;
        suite->GetTableRef(table);
        // An unsortable table only shows an alert, and no dialog opens.
        if (!sortUtils->IsTableSortable(table)) {
            CalcenzaUIUtils::ShowAlert("0xe7180kS_Message_TableUnSortable");
            return;
        }

        InterfacePtr<IDialog> dialog(CalcenzaUIUtils::CreateModalDialog(app, kCalcenzaSortingDialogResourceID));
        IControlView* panel = dialog ? dialog->GetDialogPanel() : nullptr;
        if (!panel)
            return;
        InterfacePtr<ICalcenzaSortingData> sessionOptions(static_cast<ICalcenzaSortingData*>(
            SessionData::QuerySessionWorkSpace(PMIID(IID_ICALCENZASORTINGDATA))));
        InterfacePtr<ICalcenzaSortingData> dialogOptions(panel, PMIID(IID_ICALCENZASORTINGDATA));
        InterfacePtr<IBoolData> confirmed(panel, PMIID(IID_IBOOLDATA));
        if (!sessionOptions || !dialogOptions || !confirmed)
            return;
        // The flag is set before Open; the dialog's cancel clears it.
        confirmed->Set(kTrue);
        // The dialog starts from the session's sort options, with the language taken from the
        // selection.
        dialogOptions->CopyFrom(sessionOptions);
        int16 language = -1; // names no row: the dialog then shows the default language
        suite->GetLanguage(language);
        dialogOptions->SetLanguageIndex(language);

        dialog->Open();
        // A cancelled dialog changes no options and sorts nothing.
        if (!confirmed->GetBool())
            return;

        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCalcenzaSetSortingDataCmdBoss)));
        InterfacePtr<ICalcenzaSortingData> cmdOptions(cmd.get(), PMIID(IID_ICALCENZASORTINGDATA));
        if (!cmd || !cmdOptions)
            return;
        // The command targets the session workspace and carries the dialog's options.
        cmd->SetItemList(UIDList(SessionData::GetSessionWorkSpace()));
        cmdOptions->CopyFrom(dialogOptions);
        if (CmdUtils::ProcessCommand(cmd) != kSuccess)
            return;

        // The scope is read from the session options after the command has run on them.
        const int32 scope = sessionOptions->GetScope();
        GridArea area(0, 0, 0, 0);
        suite->GetSortArea(area, scope);
        // Area ends are exclusive, so an area from column 2 to 2 holds no cells and nothing is
        // sorted; an area the suite left at (0,0,0,0) ends here too.
        if (area.leftCol >= area.rightCol || area.topRow >= area.bottomRow)
            return;
        // Scope 0 sorts the whole table, already found sortable above; other scopes need their own
        // area checked.
        if (scope == 0 || sortUtils->IsAreaSortable(table, area))
            sortUtils->ProcessSortingCmd(table, area);
        else
            CalcenzaUIUtils::ShowAlert("0xe7180kS_Message_SelectionUnSortable");
    }

    static void InsertOrEditFormula(ICalcenzaSuite* suite, bool editing)
    {
        InterfacePtr<IApplication> app(QuerySessionApplication());
        InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        if (!app || !utils)
            return;
        UIDRef table = UIDRef::gNull;
        suite->GetTableRef(table);
        GridArea area(kBadCoord, kBadCoord, kBadCoord, kBadCoord);
        int32 start = -1, end = -1;
        suite->GetSelection(area, start, end);
        const bool hasArea = area.leftCol < area.rightCol && area.topRow < area.bottomRow;
        // A start of -1 means the selection holds cells, not text; the formula then goes into the
        // area's top-left cell.
        if (start == -1) {
            if (!hasArea)
                return;
            // A selection of cells: the formula goes over the text of its top-left cell, without the cell's
            // end marker.
            utils->GetCellTextRange(table, GridAddress(area.topRow, area.leftCol), start, end);
            // A cell text range of 120 to 125 gives an end of 124; an empty range, with start
            // equal to end, is kept.
            if (start < end)
                --end;
        }

        InterfacePtr<IDialog> dialog(CalcenzaUIUtils::CreateModalDialog(app, kCalcenzaFormulaDialogResourceID));
        IControlView* panel = dialog ? dialog->GetDialogPanel() : nullptr;
        if (!panel)
            return;
        InterfacePtr<ICalcenzaFormulaUIData> data(panel, PMIID(IID_ICALCENZAFORMULAUIDATA));
        InterfacePtr<IBoolData> confirmed(panel, PMIID(IID_IBOOLDATA));
        if (!data || !confirmed)
            return;
        data->SetTextStart(start);
        // Editing replaces nothing at first: the end equals the start, and the stored formula is
        // looked up there.
        data->SetTextEnd(editing ? start : end);
        data->SetTable(table);
        data->SetIsNew(!editing);
        if (editing) {
            WideString formula, format;
            int32 runStart = 0, runLength = 0;
            // FindFormulaAt fills the formula, its format and the run it occupies.
            bool found = utils->FindFormulaAt(table, start, formula, format, runStart, runLength);
            if (!found) {
                // Beside the formula of a formula cell, such as after its result: the cell's formula.
                GridAddress cell;
                int32 cellStart = -1, cellEnd = -1;
                if (utils->GetCellOfTextIndex(table, start, cell) == kSuccess)
                    utils->GetCellTextRange(table, cell, cellStart, cellEnd);
                // cellStart stays -1 when the cell or its range is not found, which skips the
                // second search.
                found = cellStart >= 0 && utils->FindFormulaAt(table, cellStart, formula, format, runStart, runLength);
                if (found) {
                    // The insertion point moves to the found formula's run start.
                    data->SetTextStart(runStart);
                    data->SetTextEnd(runStart);
                }
            }
            // When no formula is found, the dialog opens for editing with no stored formula or
            // format.
            if (found) {
                data->SetStoredFormula(formula);
                data->SetFormulaFormat(format);
            }
        }

        // Set just before Open; the insert command runs only if the dialog is confirmed.
        confirmed->Set(kTrue);
        dialog->Open();
        if (confirmed->GetBool())
            utils->ProcessInsertFormulaCmd(data);
    }
};

CREATE_PMINTERFACE(CalcenzaUIMenuAction, kCalcenzaUIMenuActionImpl);
