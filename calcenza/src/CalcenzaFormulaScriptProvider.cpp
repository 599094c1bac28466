/*
 * Serves the formula script property on text and table-cell objects. AccessProperty sends only
 * that property to AccessFormula, which picks the write or read path; every other property goes to
 * the base provider. Both paths first ask the object for ICalcenzaSuite and use it when present.
 * Otherwise they resolve the object's text model and range with QueryText, find the table at the
 * range start with TableAt, and call ICalcenzaFormulaUtils. Internal failures come back as 1, and
 * AccessProperty turns that into the plugin's access error.
 */
#include "CScriptProvider.h"
#include "CalcenzaID.h"
#include "ICalcenzaFormulaUtils.h"
#include "ICalcenzaSuite.h"
#include "IScriptErrorUtils.h"
#include "ISession.h"
#include "ITableUtils.h"
#include "ITextScriptUtils.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "ScriptData.h"

/// The formula property "CZFA" of text and table cells: a list of two strings, the stored formula and
/// the format name. Reading gives the formula run at the object's text; writing lays the formula
/// attribute over it without evaluating and without changing the text.
class CalcenzaFormulaScriptProvider : public CScriptProvider
{
public:
    explicit CalcenzaFormulaScriptProvider(IPMUnknown* boss) : CScriptProvider(boss) {}

    ErrorCode AccessProperty(ScriptID property, IScriptRequestData* data, IScript* object) override
    {
        const ErrorCode result = property == ScriptID(kCalcenzaFormulaPropertyScriptID)
                                     ? AccessFormula(property, data, object)
                                     : CScriptProvider::AccessProperty(property, data, object);
        // Any result of 1, from the formula path or the base provider, is reported as
        // kCalcenzaScriptAccessError. Other codes pass through unchanged, including those already
        // recorded through IScriptErrorUtils.
        return result == 1 ? ErrorCode(kCalcenzaScriptAccessError) : result;
    }

private:
    ErrorCode AccessFormula(ScriptID property, IScriptRequestData* data, IScript* object)
    {
        // A request without data, or one that is neither a put nor a get, fails with 1.
        if (!data)
            return 1;
        if (data->IsPropertyPut())
            return WriteFormula(property, data, object);
        if (data->IsPropertyGet())
            return ReadFormula(property, data, object);
        return 1;
    }

    ErrorCode WriteFormula(ScriptID property, IScriptRequestData* data, IScript* object)
    {
        InterfacePtr<IScriptErrorUtils> errors(UtilsBoss::QueryUtils<IScriptErrorUtils>());
        if (!errors)
            return 1;
        ScriptData value;
        // A parameter that is absent or cannot be extracted is recorded as a missing required
        // parameter.
        if (!data->IsParameterPresent(property) || data->ExtractRequestData(property, value) != kSuccess)
            return errors->SetMissingRequiredParameterErrorData(data, property);
        ScriptListData entries;
        if (value.GetList(entries) != kSuccess || entries.empty()) {
            const ErrorCode wrong = errors->SetInvalidParameterErrorData(data, property, kInvalidParameterErr);
            if (wrong != kSuccess)
                return errors->SetMissingRequiredParameterErrorData(data, property);
        }
        K2Vector<WideString> list;
        // Every entry must be a string; the first entry that is not a string ends the write as a
        // missing parameter.
        for (const ScriptData& entry : entries) {
            WideString text;
            if (entry.GetWideString(text) != kSuccess)
                return errors->SetMissingRequiredParameterErrorData(data, property);
            list.push_back(text);
        }
        // Only exactly two strings are accepted, the formula and then the format name; a list of
        // one or three strings is recorded as invalid.
        if (list.size() != 2)
            return errors->SetInvalidParameterErrorData(data, property, kInvalidParameterErr);

        InterfacePtr<ICalcenzaSuite> suite(object, PMIID(IID_ICALCENZASUITE));
        if (suite)
            return suite->SetFormula(list);
        // Without the suite, the write goes straight to the text range of the script object.
        int32 start = 0, end = 0;
        InterfacePtr<ITextModel> text(QueryText(object, start, end));
        if (!text)
            return 1;
        const UIDRef table = TableAt(text.get(), start);
        // Text outside any table is left alone, and the write still reports success.
        if (table == UIDRef::gNull)
            return kSuccess;
        InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        if (!utils)
            return 1;
        // The attribute spans end - start characters from start, so a range from 10 to 15 marks
        // five characters.
        return utils->ApplyFormulaAttribute(table, start, end - start, list[0], list[1]);
    }

    ErrorCode ReadFormula(ScriptID property, IScriptRequestData* data, IScript* object)
    {
        K2Vector<WideString> list;
        // Stays 1 when no source yields a formula, so a read outside a table or outside the text
        // reports the access error.
        ErrorCode result = 1;
        InterfacePtr<ICalcenzaSuite> suite(object, PMIID(IID_ICALCENZASUITE));
        if (suite) {
            result = suite->GetFormula(list);
        } else {
            int32 start = 0, end = 0;
            InterfacePtr<ITextModel> text(QueryText(object, start, end));
            if (!text)
                return 1;
            // Only a start inside the text, from 0 to TotalLength() - 1, is looked up; any other
            // start reads no formula.
            if (start >= 0 && start <= text->TotalLength() - 1) {
                const UIDRef table = TableAt(text.get(), start);
                InterfacePtr<ICalcenzaFormulaUtils> utils(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
                if (table != UIDRef::gNull && utils)
                    result = utils->GetFormulaList(table, start, end - start, list);
            }
        }
        if (result == kSuccess) {
            // After a successful lookup, a list that is not exactly a pair still answers as two
            // empty strings, so the reply always has two entries.
            const bool pair = list.size() == 2;
            ScriptListData values;
            ScriptData formula, format;
            formula.SetWideString(pair ? list[0] : WideString());
            format.SetWideString(pair ? list[1] : WideString());
            values.push_back(formula);
            values.push_back(format);
            ScriptData reply;
            reply.SetList(values);
            // Nothing is appended on failure, so the caller sees only the error code.
            data->AppendReturnData(object, property, reply);
        }
        return result;
    }

    /// The text model of a script object (one reference) and its range; null when it addresses no text.
    static ITextModel* QueryText(IScript* object, int32& start, int32& end)
    {
        InterfacePtr<ITextScriptUtils> textUtils(UtilsBoss::QueryUtils<ITextScriptUtils>());
        if (!textUtils)
            return nullptr;
        ITextModel* text = textUtils->QueryTextModel(object);
        // When the range cannot be read, the reference just obtained is released, so a null return
        // holds nothing; on success the caller owns the returned reference.
        if (text && !textUtils->GetTextRange(object, start, end)) {
            text->Release();
            return nullptr;
        }
        return text;
    }

    static UIDRef TableAt(const ITextModel* text, int32 index)
    {
        InterfacePtr<ITableUtils> tables(UtilsBoss::QueryUtils<ITableUtils>());
        // Null when the table utilities are unavailable or no table holds the index.
        return tables ? tables->GetTableAt(text, index) : UIDRef::gNull;
    }
};

CREATE_PMINTERFACE(CalcenzaFormulaScriptProvider, kCalcenzaFormulaScriptProviderImpl);
