/*
 * Gives the formula code read access to one table. It answers cell identity across merged cells,
 * each cell's range in the table's text model, the cell holding a text index, a body cell's text
 * with its locale, and the anchors of an area. Both constructors go through Reach, which caches
 * the model, body area, table text, thread owner, text model and language utilities. Each query
 * checks the pieces it needs and returns a failure when they are missing.
 */
#include "TableFormulaCells.h"

#include "CalcenzaID.h"
#include "CellIterator.h"
#include "ISession.h"
#include "ITableCellThread.h"
#include "ITableText.h"
#include "ITextThread.h"
#include "ITextThreadOwner.h"
#include "IQvLanguageUtils.h"
#include "PersistUtils.h"
#include "TextRange.h"

#include <string>

namespace {

std::string Ascii(const WideString& code)
{
    std::string out;
    // Any character outside ASCII becomes '?' rather than being truncated to a byte.
    for (UTF16TextChar c : code.UTF16())
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

} // namespace

TableFormulaCells::TableFormulaCells(const UIDRef& table) : fTableRef(table)
{
    InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
    Reach(model.get());
}

TableFormulaCells::TableFormulaCells(const ITableModel* model)
{
    if (model)
        fTableRef = ::GetUIDRef(model);
    Reach(model);
}

TableFormulaCells::~TableFormulaCells() = default;

void TableFormulaCells::Reach(const ITableModel* model)
{
    if (!model)
        return;
    // Takes a reference of its own before storing the pointer, since the caller's InterfacePtr in
    // the first constructor releases its reference when it goes out of scope.
    model->AddRef();
    fModel.reset(const_cast<ITableModel*>(model));
    fBody = fModel->GetBodyArea();
    fTableText = InterfacePtr<ITableText>(fModel.get(), PMIID(IID_ITABLETEXT));
    fThreads = InterfacePtr<ITextThreadOwner>(fModel.get(), PMIID(IID_ITEXTTHREADOWNER));
    if (fTableText)
        fText.reset(fTableText->QueryTextModel());
    fLanguages.reset(UtilsBoss::QueryUtils<IQvLanguageUtils>());
}

bool16 TableFormulaCells::IsSameCell(const GridAddress& a, const GridAddress& b) const
{
    // Equal addresses match even when they are invalid. Otherwise two addresses are one cell only
    // when both are valid and share a valid grid ID, as the positions of a merged cell do.
    if (a == b)
        return kTrue;
    if (!fModel || !fModel->IsValidGridAddress(a) || !fModel->IsValidGridAddress(b))
        return kFalse;
    const GridID id = fModel->GetGridID(a);
    return id.IsValid() && id == fModel->GetGridID(b) ? kTrue : kFalse;
}

GridAddress TableFormulaCells::AnchorOf(const GridAddress& at) const
{
    return fModel && fModel->IsValidGridAddress(at) ? fModel->GetCellAnchor(at) : at;
}

bool TableFormulaCells::GetCellTextRange(const GridAddress& cell, int32& start, int32& end) const
{
    if (!fModel || !fThreads)
        return false;
    const GridID id = fModel->GetGridID(cell);
    if (!id.IsValid())
        return false;
    InterfacePtr<ITextThread> thread(fThreads->QueryThread(id.Get()));
    if (!thread)
        return false;
    start = thread->GetTextStart();
    // The span includes the cell's end marker, so end lies one past the cell's own text.
    end = start + thread->GetTextSpan();
    return true;
}

bool TableFormulaCells::GetCellOfTextIndex(int32 index, GridAddress& cell) const
{
    if (!fText)
        return false;
    InterfacePtr<ITextThread> thread(fText->QueryThreadAt(index));
    InterfacePtr<ITableCellThread> cellThread(thread.get(), PMIID(IID_ITABLECELLTHREAD));
    // Rejects a thread that is not a table cell, or one belonging to another table in the same
    // text model.
    if (!cellThread || cellThread->GetTableRef() != fTableRef)
        return false;
    const GridAddress at = cellThread->GetGridAddress();
    if (at.row < 0 || at.col < 0)
        return false;
    cell = at;
    return true;
}

ErrorCode TableFormulaCells::GetCellText(const GridAddress& cell, WideString& text, icu::Locale& locale) const
{
    if (!fModel || !fText || !fBody.Contains(cell))
        return kCalcenzaNotANumberError;
    int32 start = -1, end = -1;
    if (!GetCellTextRange(cell, start, end))
        return kCalcenzaNotANumberError;
    const int32 total = fText->TotalLength();
    const int32 span = end - start;
    // The range must lie inside the text model, and span must be at least 1 for the end marker.
    // Example: start 10 and end 14 give span 4, so three characters are read from 10. A span of 1
    // reads nothing.
    if (start < 0 || start > total || span < 1 || span > total || start + span > total)
        return kCalcenzaNotANumberError;
    WideString cellText;
    if (span > 1 && !fText->GetText(start, span - 1, cellText))
        return kCalcenzaNotANumberError;
    // Appends to text rather than replacing it.
    text += cellText;
    locale = LocaleOf(start, span - 1);
    return kSuccess;
}

icu::Locale TableFormulaCells::LocaleOf(int32 start, int32 length) const
{
    if (fLanguages) {
        int16 row = -1;
        if (fLanguages->GetLanguageOfText(TextRange(fText.get(), start, length), row)) {
            WideString language, country;
            fLanguages->GetLocaleCodes(row, language, country);
            // A row with an empty country code, or a failed lookup, falls through to en_US.
            if (!language.IsEmpty() && !country.IsEmpty())
                return icu::Locale(Ascii(language).c_str(), Ascii(country).c_str());
        }
    }
    return icu::Locale("en", "US");
}

void TableFormulaCells::GetCellAnchors(const GridArea& area, K2Vector<GridAddress>& anchors) const
{
    if (!fModel || area.IsEmpty())
        return;
    // Each cell is met once, so a walk never yields more cells than the area has positions; the bound
    // keeps a table that reports odd spans from making the walk endless.
    const int64 positions = static_cast<int64>(area.bottomRow - area.topRow) * (area.rightCol - area.leftCol);
    int64 steps = 0;
    for (CellIterator it(fModel.get(), area); !it.AtEnd() && steps < positions; ++it, ++steps)
        anchors.push_back(*it);
}
