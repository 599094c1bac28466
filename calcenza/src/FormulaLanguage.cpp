/*
 * Classifies the tokens of a formula and translates cell references between the A1 form a user
 * writes and the stored form GRID[dr,dc], whose offsets are relative to the formula's own cell.
 * Range arguments and range keywords are expanded into the stored references of the cells that
 * take part, joined with "*" for the product function and "+" for any other, so evaluation sees a
 * plain chain of operands. Cell text is read under an en-US locale, stripped and normalised by the
 * catalogue before it is parsed, and ReadCellNumber is the test of whether a cell counts.
 * ProposeFormula uses that same test to suggest a sum over the cells above or to the left of a
 * cell.
 */
#include "FormulaLanguage.h"

#include "CalcenzaID.h"
#include "FormulaNumbers.h"
#include "FormulaToken.h"
#include "QvStringUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// The catalogue's index of the product function: its expanded arguments are joined with "*", those
// of every other function with "+".
constexpr int32 kProductFunction = 3;
/// Longest run of column letters or row digits read; longer runs name no cell of any table.
constexpr int64 kCoordinateLimit = std::numeric_limits<int32>::max();

// The values FindRangeKeyword returns; each picks the strip of the body that ExpandKeywordArgument
// takes.
enum RangeKeyword : int32 { kAbove = 0, kLeft = 1, kBelow = 2, kRight = 3 };

// Only upper-case ASCII letters count, so a lower-case "a1" is not A1 text.
bool IsLetter(UTF16TextChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool IsDigit(UTF16TextChar c)
{
    return c >= u'0' && c <= u'9';
}

/// A grid coordinate from a formula cell's coordinate plus an offset; false when it lies above or left of
/// the grid, is not a number, or is beyond the range of coordinates.
bool OffsetCoordinate(int32 base, double offset, int32& out)
{
    const double position = static_cast<double>(base) + offset;
    // The negated test also rejects NaN; the small tolerance lets a sum such as -1e-9 still
    // truncate to row or column 0.
    if (!(position >= -1e-8))
        return false;
    const double whole = std::trunc(position);
    // This also rejects +infinity. Example: base 5 with offset 2.7 gives 7.7, truncated to 7.
    if (!(whole <= static_cast<double>(std::numeric_limits<int32>::max())))
        return false;
    out = static_cast<int32>(whole);
    return true;
}

/// A plain decimal number as the tokenizer sees one: digits with a point or an exponent letter, read
/// completely.
bool IsNumberText(const WideString& token)
{
    bool digit = false;
    // Only digits, "." and "E" may appear, so a sign or a signed exponent such as "1E-5" is not
    // number text here; ParseDouble then decides whether a text such as "1.2.3" reads.
    for (UTF16TextChar c : token.UTF16()) {
        if (IsDigit(c))
            digit = true;
        else if (c != u'.' && c != u'E')
            return false;
    }
    if (!digit)
        return false;
    int32 error = 0;
    QvStringUtils::ParseDouble(token, &error, nullptr);
    return error == 0 || error == QvStringUtils::kParseOverflow; // too large is a number all the same
}

bool IsA1Text(const WideString& token)
{
    const std::u16string& t = token.UTF16();
    size_t i = 0;
    // Letters, then digits, and the token must end or go on with something other than a letter:
    // "B12" and "B12:" pass, "12B", "B" and "B1C" fail.
    while (i < t.size() && IsLetter(t[i]))
        ++i;
    if (i == 0 || i == t.size() || !IsDigit(t[i]))
        return false;
    while (i < t.size() && IsDigit(t[i]))
        ++i;
    return i == t.size() || !IsLetter(t[i]);
}

/// The coordinate after one, clipped to the largest int32: no table reaches that far.
int32 PastCoordinate(int32 coordinate)
{
    // Used for exclusive area ends, where adding one to the largest int32 would overflow.
    return coordinate < std::numeric_limits<int32>::max() ? coordinate + 1 : coordinate;
}

/// The two offsets of "GRID[dr,dc]".
ErrorCode ReadOffsets(const WideString& reference, double& dr, double& dc)
{
    // Offsets are read from index 5, just past "GRID[", which itself is not checked here:
    // "GRID[-1,2]" gives the texts "-1" and "2".
    const std::u16string& t = reference.UTF16();
    const size_t comma = t.find(u',');
    const size_t bracket = t.find(u']');
    if (t.size() < 5 || comma == std::u16string::npos || comma < 5 || bracket == std::u16string::npos ||
        bracket < comma)
        return kCalcenzaNotANumberError;
    const WideString rowText(t.substr(5, comma - 5));
    const WideString colText(t.substr(comma + 1, bracket - comma - 1));
    if (FormulaLanguage::ParseNumber(rowText, dr) != kSuccess ||
        FormulaLanguage::ParseNumber(colText, dc) != kSuccess)
        return kCalcenzaNotANumberError;
    return kSuccess;
}

WideString Joiner(const FormulaCatalogue& catalogue, const WideString& functionName)
{
    return WideString(catalogue.FindFunction(PMString(functionName)) == kProductFunction ? "*" : "+");
}

/// The stored reference of a cell relative to the formula cell, as code units.
void AppendGridUnits(const GridAddress& formulaCell, const GridAddress& cell, std::u16string& out)
{
    // The differences are taken in int64 so that distant rows cannot overflow; cell (3,2) seen
    // from formula cell (5,2) gives "GRID[-2,0]".
    const std::string text = "GRID[" + std::to_string(static_cast<int64>(cell.row) - formulaCell.row) + "," +
                             std::to_string(static_cast<int64>(cell.col) - formulaCell.col) + "]";
    out.append(text.begin(), text.end());
}

/// A cell of a range or keyword goes into its expansion: it counts, or it is the formula's own cell,
/// which evaluation refuses whatever it holds (it holds the formula's last result).
bool TakesPart(const FormulaCatalogue& catalogue, const FormulaCells& cells, const GridAddress& formulaCell,
               const GridAddress& cell)
{
    double value = 0;
    return cells.IsSameCell(cell, formulaCell) || FormulaLanguage::ReadCellNumber(catalogue, cells, cell, value);
}

/// Appends the stored references of the counting cells among the anchors, joined. The text is built as
/// code units and handed over once, since it grows with the table.
void AppendCountingCells(const FormulaCatalogue& catalogue, const FormulaCells& cells,
                         const GridAddress& formulaCell, const K2Vector<GridAddress>& anchors,
                         const GridArea* within, const WideString& joiner, WideString& out)
{
    // Starts from what out already holds, so a joiner goes before the first new reference when out
    // is not empty.
    std::u16string units = out.UTF16();
    for (size_t i = 0; i < anchors.size(); ++i) {
        // An anchor outside the given area is left out even though its cell reaches into the
        // anchors' area.
        if (within && !within->Contains(anchors[i]))
            continue;
        if (!TakesPart(catalogue, cells, formulaCell, anchors[i]))
            continue;
        if (!units.empty())
            units += joiner.UTF16();
        AppendGridUnits(formulaCell, anchors[i], units);
    }
    out.Assign(units);
}

PMString Translated(const char* key)
{
    PMString text(key);
    text.Translate();
    return text;
}

} // namespace

namespace FormulaLanguage {

ErrorCode ClassifyToken(const FormulaCatalogue& catalogue, const WideString& token, int32& type,
                        int32& precedence)
{
    // The order of tests decides ties: a token that is both a function name and A1 text is a
    // function, and number text is tried before A1 text.
    if (catalogue.FindOperator(token, type, precedence))
        return kSuccess;
    const PMString name(token);
    if (catalogue.FindFunction(name) >= 0) {
        type = kTokenFunction;
        precedence = 1;
        return kSuccess;
    }
    if (catalogue.FindRangeKeyword(name) >= 0) {
        type = kTokenRangeKeyword;
        precedence = 1;
        return kSuccess;
    }
    // Any token beginning with "GRID" is taken as a stored reference; its offsets are checked only
    // when it is resolved.
    if (token.UTF16().compare(0, 4, u"GRID") == 0) {
        type = kTokenGridReference;
        precedence = 1;
        return kSuccess;
    }
    if (IsNumberText(token)) {
        type = kTokenNumber;
        precedence = 1;
        return kSuccess;
    }
    if (IsA1Text(token)) {
        type = kTokenA1Reference;
        precedence = 1;
        return kSuccess;
    }
    return kCalcenzaFormulaSyntaxError;
}

ErrorCode A1ToGrid(const FormulaCells& cells, const GridAddress& formulaCell, const WideString& a1,
                   WideString& out)
{
    int64 column = 0, row = 0;
    bool tooLong = false;
    for (UTF16TextChar c : a1.UTF16()) {
        // Column letters read as bijective base 26, "A" being 1, "Z" 26 and "AA" 27: "AB12" gives
        // column 28 and row 12, the zero-based cell (11,27).
        if (IsLetter(c))
            column = column * 26 + (c - u'A' + 1);
        else if (IsDigit(c))
            row = row * 10 + (c - u'0');
        // Checked after every character, so the int64 values stop within one step of the limit
        // however long the text.
        if (column > kCoordinateLimit || row > kCoordinateLimit) {
            tooLong = true;
            break;
        }
    }
    const GridAddress cell(static_cast<int32>(row - 1), static_cast<int32>(column - 1));
    if (tooLong || !cells.GetBodyArea().Contains(cell))
        return kCalcenzaHeaderCellsError;
    AppendGridReference(formulaCell, cell, out);
    return kSuccess;
}

ErrorCode GridToA1(const GridAddress& formulaCell, const WideString& reference, WideString& out)
{
    double dr = 0, dc = 0;
    ReadOffsets(reference, dr, dc);
    // Positions below 1 become 0 and very large ones are clipped just under the limit, so the
    // letters and row+1 always fit the int32 written. Example: base 2 with offset -3 gives 0.
    auto position = [](int32 base, double offset) -> int64 {
        const double p = std::trunc(static_cast<double>(base) + offset);
        if (!(p > 0))
            return 0;
        return p >= static_cast<double>(kCoordinateLimit) ? kCoordinateLimit - 1 : static_cast<int64>(p);
    };
    const int64 row = position(formulaCell.row, dr);
    int64 column = position(formulaCell.col, dc) + 1;
    std::u16string letters;
    // Zero-based column 27 becomes 28 here, then 27 gives "B" with 1 left, then 0 gives "A": the
    // text "AB".
    while (column > 0) {
        --column;
        letters.insert(letters.begin(), static_cast<UTF16TextChar>(u'A' + column % 26));
        column /= 26;
    }
    out += WideString(letters);
    QvStringUtils::AppendInt(out, static_cast<int32>(row + 1));
    return kSuccess;
}

ErrorCode ResolveGridReference(const GridAddress& formulaCell, const WideString& reference, GridAddress& cell)
{
    double dr = 0, dc = 0;
    if (ReadOffsets(reference, dr, dc) != kSuccess)
        return kCalcenzaNotANumberError;
    GridAddress at;
    if (!OffsetCoordinate(formulaCell.row, dr, at.row) || !OffsetCoordinate(formulaCell.col, dc, at.col))
        return kCalcenzaNotANumberError;
    cell = at;
    return kSuccess;
}

void AppendGridReference(const GridAddress& formulaCell, const GridAddress& cell, WideString& out)
{
    std::u16string units;
    AppendGridUnits(formulaCell, cell, units);
    out += WideString(units);
}

ErrorCode ParseNumber(const WideString& text, double& value, int32* decimalCount)
{
    // An empty text reads as 0 with success; ReadCellNumber turns empty cells away itself before
    // calling.
    if (text.IsEmpty()) {
        value = 0;
        return kSuccess;
    }
    const std::u16string& t = text.UTF16();
    // Only a leading minus is handled here, and a lone "-" fails.
    const bool negative = t[0] == u'-';
    const WideString unsignedText(negative ? t.substr(1) : t);
    if (unsignedText.IsEmpty())
        return kCalcenzaNotANumberError;
    int32 error = 0;
    const double read = QvStringUtils::ParseDouble(unsignedText, &error, nullptr);
    if (error != 0 && error != QvStringUtils::kParseOverflow) // too large reads as infinite
        return kCalcenzaNotANumberError;
    value = negative ? -read : read;
    if (decimalCount) {
        // The decimal count is the number of characters after the last point: "12.345" gives 3,
        // "12" gives 0.
        const size_t dot = unsignedText.UTF16().rfind(u'.');
        *decimalCount = dot == std::u16string::npos
                            ? 0
                            : static_cast<int32>(unsignedText.NumUTF16TextChars() - static_cast<int32>(dot) - 1);
    }
    return kSuccess;
}

bool ReadCellNumber(const FormulaCatalogue& catalogue, const FormulaCells& cells, const GridAddress& cell,
                    double& value, int32* decimalCount)
{
    WideString text;
    icu::Locale locale("en", "US");
    // A cell that cannot be read or holds no text does not count, whatever the formula.
    if (cells.GetCellText(cell, text, locale) != kSuccess || text.IsEmpty())
        return false;
    QvStringUtils::StripSpaces(text, 3);
    catalogue.NormaliseNumberText(text, locale);
    return ParseNumber(text, value, decimalCount) == kSuccess;
}

ErrorCode ExpandRangeArgument(const FormulaCatalogue& catalogue, const FormulaCells& cells,
                              const GridAddress& formulaCell, const WideString& functionName,
                              const WideString& firstReference, const WideString& secondReference,
                              WideString& out)
{
    if (!cells.HasTable())
        return kFailure;
    GridAddress first, second;
    ErrorCode error = ResolveGridReference(formulaCell, firstReference, first);
    if (error == kSuccess)
        error = ResolveGridReference(formulaCell, secondReference, second);
    if (error != kSuccess)
        return error;

    const WideString joiner = Joiner(catalogue, functionName);
    // The rectangle the two corners span, whichever way round they are given.
    const GridArea area(std::min(first.row, second.row), std::min(first.col, second.col),
                        PastCoordinate(std::max(first.row, second.row)), PastCoordinate(std::max(first.col, second.col)));
    K2Vector<GridAddress> anchors;
    // Anchors are the cells that reach into the rectangle, so a merged cell counts once.
    cells.GetCellAnchors(area, anchors);
    // The first reference's cell goes in front, as written; the walk passes it over.
    const auto firstCell = std::find_if(anchors.begin(), anchors.end(),
                                        [&](const GridAddress& at) { return cells.IsSameCell(at, first); });
    if (firstCell != anchors.end())
        anchors.erase(firstCell);
    WideString expansion;
    AppendCountingCells(catalogue, cells, formulaCell, anchors, nullptr, joiner, expansion);

    // The first corner goes back in front, in its written form, only when its cell takes part:
    // corners A1 and B2 over four numeric cells give the first reference, then the other three in
    // anchor order.
    if (TakesPart(catalogue, cells, formulaCell, first)) {
        WideString front(firstReference);
        if (!expansion.IsEmpty())
            front += joiner;
        expansion.Insert(front, 0);
    }
    out += expansion;
    return kSuccess;
}

ErrorCode ExpandKeywordArgument(const FormulaCatalogue& catalogue, const FormulaCells& cells,
                                const GridAddress& formulaCell, const WideString& functionName,
                                const WideString& keyword, WideString& out)
{
    // Unlike a range argument, a keyword without a table is a syntax error.
    if (!cells.HasTable())
        return kCalcenzaFormulaSyntaxError;
    const GridArea body = cells.GetBodyArea();
    const int32 r = formulaCell.row, c = formulaCell.col;
    GridArea area;
    switch (catalogue.FindRangeKeyword(PMString(keyword))) {
    case kAbove:
        // Above takes the formula's column from the body's top row down to the formula's row,
        // which is excluded: a formula at row 4 with the body starting at row 1 covers rows 1 to
        // 3.
        area = GridArea(body.topRow, c, r, c + 1);
        break;
    case kBelow:
        area = GridArea(r + 1, c, body.bottomRow, c + 1);
        break;
    case kLeft:
        // Left takes the formula's row from the body's left column up to the formula's column,
        // which is excluded.
        area = GridArea(r, body.leftCol, r + 1, c);
        break;
    case kRight:
        area = GridArea(r, c + 1, r + 1, body.rightCol);
        break;
    default:
        return kCalcenzaFormulaSyntaxError;
    }
    // A formula cell at the edge of the body gives an empty strip, and nothing is appended, with
    // success.
    if (area.IsEmpty())
        return kSuccess;
    K2Vector<GridAddress> anchors;
    cells.GetCellAnchors(area, anchors);
    WideString expansion;
    // Passing the body drops anchors of cells lying outside it, even when they reach into the
    // strip.
    AppendCountingCells(catalogue, cells, formulaCell, anchors, &body, Joiner(catalogue, functionName),
                        expansion);
    out += expansion;
    return kSuccess;
}

void ProposeFormula(const FormulaCatalogue& catalogue, const FormulaCells& cells, const GridAddress& cell,
                    WideString& text)
{
    if (!cells.HasTable())
        return;
    const GridArea body = cells.GetBodyArea();
    auto anyCounts = [&](const GridArea& area) {
        if (area.IsEmpty())
            return false;
        K2Vector<GridAddress> anchors;
        cells.GetCellAnchors(area, anchors);
        for (const GridAddress& at : anchors) {
            double value = 0;
            if (ReadCellNumber(catalogue, cells, at, value))
                return true;
        }
        return false;
    };
    const char* keyword = nullptr;
    // The cells above are tried before those to the left, and these are the only two directions
    // proposed; when neither strip holds a number, the text is left as it was.
    if (anyCounts(GridArea(body.topRow, cell.col, cell.row, cell.col + 1)))
        keyword = "ABOVE";
    else if (anyCounts(GridArea(cell.row, body.leftCol, cell.row + 1, cell.col)))
        keyword = "LEFT";
    if (!keyword)
        return;
    // The function name and keyword pass through Translate, and the result is appended to whatever
    // text already holds.
    text += Translated("SUM");
    text.Append(u'(');
    text += Translated(keyword);
    text.Append(u')');
}

} // namespace FormulaLanguage
