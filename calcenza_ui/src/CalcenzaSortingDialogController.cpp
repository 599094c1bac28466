/*
 * Runs the sorting dialog's two ends. On open it builds the three column lists from the table
 * under the selection, selects the stored columns, types, orders, scope, case option and language,
 * and enables only the keys whose earlier keys name a column. On confirm it writes every widget
 * back into the dialog's ICalcenzaSortingData, and cancel clears the dialog's confirmation flag.
 * Column lists hold "<None>" at index 0 and the table's columns after it, so a stored column is a
 * 1-based column number with 0 for none. The per-key widget arrays come from
 * CalcenzaSortingDialogKeys, which the dialog's observer shares.
 */
#include "CDialogController.h"
#include "CalcenzaSortingDialogKeys.h"
#include "CalcenzaUIUtils.h"
#include "CellIterator.h"
#include "IActiveContext.h"
#include "IBoolData.h"
#include "ICalcenzaSortUtils.h"
#include "ICalcenzaSortingData.h"
#include "ICalcenzaSuite.h"
#include "IDropDownListController.h"
#include "IQvLanguageUtils.h"
#include "ISelectionManager.h"
#include "IStringListControlData.h"
#include "ITableModel.h"
#include "ISession.h"
#include "ImplementationFactory.h"
#include "QvStringUtils.h"
#include "TableIDs.h"

using namespace CalcenzaSortingDialogKeys;

namespace {

/// Whether two texts are equal, ignoring letter case.
bool SameIgnoringCase(const PMString& a, const PMString& b)
{
    // Texts of different lengths differ at once; otherwise each code point is compared
    // lower-cased, so "Deutsch" equals "deutsch".
    if (a.CharCount() != b.CharCount())
        return false;
    for (int32 i = 0; i < a.CharCount(); ++i)
        if (UnicodeClass::ToLower(a.GetUTF32TextChar(i)) != UnicodeClass::ToLower(b.GetUTF32TextChar(i)))
            return false;
    return true;
}

} // namespace

/// The sorting dialog's controller: shows the sorting options with the table's column names, and writes
/// the widgets' values back into the dialog's options when the user confirms.
class CalcenzaSortingDialogController : public CDialogController
{
public:
    explicit CalcenzaSortingDialogController(IPMUnknown* boss) : CDialogController(boss) {}

    void InitializeDialogFields(IActiveContext* context) override
    {
        // Without a context, selection, suite, table or options, the dialog is left as its
        // resource defines it.
        ISelectionManager* selection = context ? context->GetContextSelection() : nullptr;
        InterfacePtr<ICalcenzaSuite> suite(
            selection ? static_cast<ICalcenzaSuite*>(selection->QueryIntegratorSuite(PMIID(IID_ICALCENZASUITE)))
                      : nullptr);
        UIDRef table = UIDRef::gNull;
        if (suite)
            suite->GetTableRef(table);
        InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
        InterfacePtr<ICalcenzaSortingData> options(this, PMIID(IID_ICALCENZASORTINGDATA));
        if (!suite || table == UIDRef::gNull || !model || !options)
            return;

        const std::vector<PMString> names = ColumnNames(model);
        int32 index[3];
        // Each key's list gets the stored column only while the key before it names one, and a
        // stored column out of range comes back as 0 and is cleared in the options. With names
        // {"<None>", "Name", "Price"}, a stored key 1 column of 2 selects Price. A stored 5
        // selects "<None>", sets the option to 0 and makes key 2 start at "<None>".
        index[0] = FillColumnList(kColumn[0], names, options->GetKey1Column());
        if (index[0] == 0 && options->GetKey1Column() != 0)
            options->SetKey1Column(0);
        index[1] = FillColumnList(kColumn[1], names, index[0] > 0 ? options->GetKey2Column() : 0);
        if (index[1] == 0 && options->GetKey2Column() != 0)
            options->SetKey2Column(0);
        index[2] = FillColumnList(kColumn[2], names, index[1] > 0 ? options->GetKey3Column() : 0);

        SelectEntry(kType[0], options->GetKey1Type());
        SelectEntry(kType[1], options->GetKey2Type());
        SelectEntry(kType[2], options->GetKey3Type());

        // The column lists are filled without notifying, so the enabling is done here. A used key
        // enables its order, its type and the next column list, and an unused key disables every
        // later key.
        for (int32 key = 0; key < 2; ++key) {
            const bool used = index[key] > 0;
            SetKeyEnabled(key, used);
            CalcenzaUIUtils::SetEnabled(this, kColumn[key + 1], used);
            if (!used)
                for (int32 later = key + 1; later < 3; ++later) {
                    CalcenzaUIUtils::SetEnabled(this, kColumn[later], false);
                    SetKeyEnabled(later, false);
                }
        }
        // Key 3 has no later list, so only its own order and type are enabled.
        if (index[2] > 0)
            SetKeyEnabled(2, true);

        // Order 0 is ascending and 1 is descending; any other value leaves both buttons
        // unselected. Scope 0 is the whole table, 1 the columns and 2 the selection.
        const int32 orders[3] = {options->GetKey1Order(), options->GetKey2Order(), options->GetKey3Order()};
        for (int32 key = 0; key < 3; ++key) {
            SetState(kAscending[key], orders[key] == 0);
            SetState(kDescending[key], orders[key] == 1);
        }
        SetState(kCalcenzaSortScopeTableWidgetID, options->GetScope() == 0);
        SetState(kCalcenzaSortScopeColumnsWidgetID, options->GetScope() == 1);
        SetState(kCalcenzaSortScopeSelectionWidgetID, options->GetScope() == 2);
        SetState(kCalcenzaSortCaseSensitiveWidgetID, options->GetCaseSensitive() != 0);

        FillLanguageList(options->GetLanguageIndex());
    }

    void ApplyDialogFields(IActiveContext*, const WidgetID&) override
    {
        InterfacePtr<ICalcenzaSortingData> options(this, PMIID(IID_ICALCENZASORTINGDATA));
        if (!options)
            return;
        // An order is stored as 0 when its ascending button is selected, else 1.
        options->SetKey1Order(IsSelected(kAscending[0]) ? 0 : 1);
        options->SetKey2Order(IsSelected(kAscending[1]) ? 0 : 1);
        options->SetKey3Order(IsSelected(kAscending[2]) ? 0 : 1);
        // Column and type values are the lists' selected indexes, or -1 for a missing widget.
        options->SetKey1Column(SelectedIndex(kColumn[0]));
        options->SetKey2Column(SelectedIndex(kColumn[1]));
        options->SetKey3Column(SelectedIndex(kColumn[2]));

        InterfacePtr<IQvLanguageUtils> languages(UtilsBoss::QueryUtils<IQvLanguageUtils>());
        if (languages) {
            // A text that names no language (an empty list) keeps the sort in the default language.
            int16 row = -1;
            languages->GetDefaultLanguage(row);
            languages->IndexOfLanguageName(GetTextControlData(kCalcenzaSortLanguageWidgetID), row);
            options->SetLanguageIndex(row);
        }
        options->SetCaseSensitive(IsSelected(kCalcenzaSortCaseSensitiveWidgetID));
        // Scope falls to 2, the selection, when neither the table nor the columns button is
        // selected.
        options->SetScope(IsSelected(kCalcenzaSortScopeTableWidgetID)     ? 0
                          : IsSelected(kCalcenzaSortScopeColumnsWidgetID) ? 1
                                                                          : 2);
        options->SetKey1Type(SelectedIndex(kType[0]));
        options->SetKey2Type(SelectedIndex(kType[1]));
        options->SetKey3Type(SelectedIndex(kType[2]));
    }

    void CancelDialog() override
    {
        // A cleared flag tells the menu action, which sets it before opening the dialog, not to
        // apply the options.
        InterfacePtr<IBoolData> confirmed(this, PMIID(IID_IBOOLDATA));
        if (confirmed)
            confirmed->Set(kFalse);
    }

private:
    /// "<None>", then a name per column: the header cells' texts, or the translated "ColumnKey" and the
    /// number where there is no header row or a header cell is empty.
    std::vector<PMString> ColumnNames(const ITableModel* model) const
    {
        // Entry 0 is not translated and stands for no column.
        std::vector<PMString> names{PMString("<None>", PMString::kDontTranslateDuringCall)};
        const int32 columns = model->GetTotalCols().count;
        const RowRange headers = model->GetHeaderRows();
        auto numbered = [](int32 n) {
            PMString name("ColumnKey");
            name.Translate();
            WideString text(name.AsWide());
            QvStringUtils::AppendInt(text, n);
            PMString out(text);
            out.SetTranslatable(kFalse);
            return out;
        };
        // Without a header row, every column is numbered from 1; three columns give the translated
        // ColumnKey text with 1, 2 and 3 appended.
        if (headers.count <= 0) {
            for (int32 n = 1; n <= columns; ++n)
                names.push_back(numbered(n));
            return names;
        }
        InterfacePtr<ICalcenzaSortUtils> sortUtils(UtilsBoss::QueryUtils<ICalcenzaSortUtils>());
        int32 n = 0;
        // Only the first header row is read, one cell at a time across all columns, and n numbers
        // the cells in that order. A cell with empty text takes the numbered name, as does every
        // cell when ICalcenzaSortUtils is missing.
        for (CellIterator it(model, GridArea(headers.start, 0, headers.start + 1, columns)); !it.AtEnd(); ++it) {
            ++n;
            PMString text(sortUtils ? sortUtils->GetCellText(model, *it) : WideString());
            text.SetTranslatable(kFalse);
            names.push_back(text.IsEmpty() ? numbered(n) : text);
        }
        return names;
    }

    /// Fills a column list and selects an entry without notifying; answers the index used (0 for one out
    /// of the list, and for a missing list).
    int32 FillColumnList(WidgetID id, const std::vector<PMString>& names, int32 wanted)
    {
        IControlView* widget = CalcenzaUIUtils::FindWidget(this, id);
        InterfacePtr<IStringListControlData> list(widget, PMIID(IID_ISTRINGLISTCONTROLDATA));
        InterfacePtr<IDropDownListController> chosen(widget, PMIID(IID_IDROPDOWNLISTCONTROLLER));
        // Any wanted index below 0, or not below the names' count, becomes 0 ("<None>"); that
        // index is returned even when the widget is missing.
        const int32 index = wanted < 0 || wanted >= static_cast<int32>(names.size()) ? 0 : wanted;
        if (!list || !chosen)
            return index;
        // The list is cleared and rebuilt on each call, so entries from an earlier fill never
        // remain.
        list->Clear(kFalse, kFalse);
        for (const PMString& name : names)
            list->AddString(name, IStringListControlData::kEnd, kFalse, kFalse);
        chosen->Select(index, kTrue, kFalse);
        return index;
    }

    void SelectEntry(WidgetID id, int32 index)
    {
        InterfacePtr<IDropDownListController> chosen(CalcenzaUIUtils::FindWidget(this, id),
                                                     PMIID(IID_IDROPDOWNLISTCONTROLLER));
        if (chosen)
            chosen->Select(index, kTrue, kFalse);
    }

    int32 SelectedIndex(WidgetID id) const
    {
        InterfacePtr<IDropDownListController> chosen(CalcenzaUIUtils::FindWidget(this, id),
                                                     PMIID(IID_IDROPDOWNLISTCONTROLLER));
        // Answers -1 when the widget or its controller is missing.
        return chosen ? chosen->GetSelected() : -1;
    }

    // Enables or disables one key's order buttons and type list; the callers handle its column
    // list.
    void SetKeyEnabled(int32 key, bool enable)
    {
        CalcenzaUIUtils::SetEnabled(this, kAscending[key], enable);
        CalcenzaUIUtils::SetEnabled(this, kDescending[key], enable);
        CalcenzaUIUtils::SetEnabled(this, kType[key], enable);
    }

    void SetState(WidgetID id, bool selected)
    {
        SetTriStateControlData(id, selected ? ITriStateControlData::kSelected : ITriStateControlData::kUnselected,
                               nullptr, kTrue, kTrue);
    }

    // Only the selected state counts; any other tri-state value reads as false.
    bool IsSelected(WidgetID id) const { return GetTriStateControlData(id) == ITriStateControlData::kSelected; }

    /// Fills the language list and chooses the stored language, or the default one when the stored row
    /// names none of the entries.
    void FillLanguageList(int16 stored)
    {
        InterfacePtr<IQvLanguageUtils> languages(UtilsBoss::QueryUtils<IQvLanguageUtils>());
        IControlView* widget = CalcenzaUIUtils::FindWidget(this, kCalcenzaSortLanguageWidgetID);
        InterfacePtr<IStringListControlData> list(widget, PMIID(IID_ISTRINGLISTCONTROLDATA));
        InterfacePtr<IDropDownListController> chosen(widget, PMIID(IID_IDROPDOWNLISTCONTROLLER));
        if (!languages || !list || !chosen)
            return;
        K2Vector<PMString> names;
        languages->FillLanguageList(names);
        list->Clear(kFalse, kFalse);
        for (const PMString& name : names)
            list->AddString(name, IStringListControlData::kEnd, kFalse, kFalse);

        PMString storedName, defaultName;
        languages->GetLanguageName(stored, storedName);
        storedName.Translate();
        int16 defaultRow = -1;
        languages->GetDefaultLanguage(defaultRow);
        languages->GetLanguageName(defaultRow, defaultName);
        defaultName.Translate();
        // The stored row's name is looked for first, and that search is skipped when the name is
        // empty; the default language's name is looked for next. Both searches ignore case and
        // stop at the first match. If neither matches, the list keeps whatever selection clearing
        // and filling left it with.
        int32 index = -1;
        for (int32 i = 0; i < list->Length() && index < 0; ++i)
            if (!storedName.IsEmpty() && SameIgnoringCase(list->GetString(i), storedName))
                index = i;
        for (int32 i = 0; i < list->Length() && index < 0; ++i)
            if (SameIgnoringCase(list->GetString(i), defaultName))
                index = i;
        if (index >= 0)
            chosen->Select(index, kTrue, kTrue);
    }
};

CREATE_PMINTERFACE(CalcenzaSortingDialogController, kCalcenzaSortingDialogControllerImpl);
