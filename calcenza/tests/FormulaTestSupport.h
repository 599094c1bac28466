#pragma once
#include "CalcenzaTestSupport.h"

#include "CmdUtils.h"
#include "IAttributeStrand.h"
#include "ICalcenzaFormulaData.h"
#include "ICalcenzaFormulaUIData.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "TableFixture.h"
#include "TableUtils.h"

#include <string>
#include <utility>
#include <vector>

using Grid = std::vector<std::vector<std::string>>;

/// Calcenza loaded, with helpers over the formula attribute of a table's text.
class FormulaTest : public CalcenzaTest
{
protected:
    static std::pair<int32, int32> CellRange(const UIDRef& table, int32 row, int32 col)
    {
        int32 start = -1, end = -1;
        TableUtils::GetCellTextRange(table, GridAddress(row, col), &start, &end);
        return {start, end};
    }

    /// "formula|format" of the formula attribute at a text index, or "" without one.
    static std::string AttributeAt(const testkit::TableFixture& fx, int32 index)
    {
        InterfacePtr<ITextModel> text = fx.Text();
        InterfacePtr<IAttributeStrand> strand(static_cast<IAttributeStrand*>(
            text->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
        InterfacePtr<ICalcenzaFormulaData> data(static_cast<ICalcenzaFormulaData*>(strand->QueryAttributeAt(
            index, ClassID(kCalcenzaFormulaTextAttrBoss), PMIID(IID_ICALCENZAFORMULADATA))));
        return data ? U8(data->GetStoredFormula()) + "|" + U8(data->GetFormulaFormat()) : "";
    }

    /// The attribute of each character of a cell's text (end marker excluded), joined by ";".
    static std::string CellAttributes(const testkit::TableFixture& fx, int32 row, int32 col)
    {
        const auto range = CellRange(fx.Table(), row, col);
        std::string out;
        for (int32 i = range.first; i < range.second - 1; ++i)
            out += (i > range.first ? ";" : "") + AttributeAt(fx, i);
        return out;
    }

    /// Inserts (or edits) a formula in a cell through the insert command; the whole cell text is replaced.
    ErrorCode InsertFormula(const testkit::TableFixture& fx, int32 row, int32 col, const std::string& stored,
                            const std::string& format = "FormatNone", bool16 isNew = kTrue)
    {
        const auto range = CellRange(fx.Table(), row, col);
        return InsertFormulaAt(fx, range.first, range.second - 1, stored, format, isNew);
    }

    /// Inserts a formula over a text range of the table's text through the insert command, or edits the
    /// formula at its start.
    ErrorCode InsertFormulaAt(const testkit::TableFixture& fx, int32 start, int32 end, const std::string& stored,
                              const std::string& format = "FormatNone", bool16 isNew = kTrue)
    {
        InterfacePtr<ICalcenzaFormulaUIData> data(static_cast<ICalcenzaFormulaUIData*>(
            CreateObject(ClassID(kCalcenzaInsertFormulaCmdBoss), PMIID(IID_ICALCENZAFORMULAUIDATA))));
        data->SetTable(fx.Table());
        data->SetTextStart(start);
        data->SetTextEnd(end);
        data->SetStoredFormula(W(stored));
        data->SetFormulaFormat(W(format));
        data->SetIsNew(isNew);
        return fUtils->ProcessInsertFormulaCmd(data.get());
    }
};
