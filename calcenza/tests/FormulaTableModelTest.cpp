// Random tables of formulas (references, ranges either way round, ABOVE/LEFT/BELOW/RIGHT, cycles) inserted
// one by one through the insert command and updated with update-all, each step checked against a model:
// an inserted formula shows "#error" when it closes a cycle, every cell of a cycle shows "#error" from the
// next update on, and every other formula reads the table as it is when it is computed, an "#error" as 0.
#include "FormulaTestSupport.h"
#include "TestRounds.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace {

/// Tables are made and checked until kTimeBudget seconds have passed and at least kFewestTables were checked
/// (a table takes seconds under a sanitizer on a loaded machine); CALCENZA_RANDOM_TABLES=n checks exactly n
/// tables (0 to n-1) instead, for longer runs.
constexpr double kTimeBudget = 4.0;
constexpr int kFewestTables = 3;
constexpr int32 kLargestSide = 20;
constexpr int32 kMostFormulas = 24;
constexpr int kUpdates = 3;

/// A text with digits that is not a number: it does not count in ranges and keywords, and reads as 0.
const char* const kNotANumber = "1.2.3";
const char* const kKeywords[] = {"ABOVE", "LEFT", "BELOW", "RIGHT"};
enum Keyword { kAbove, kLeft, kBelow, kRight };

/// One operand of a formula: a reference, a range between two corners as written, a keyword or a number.
struct Operand
{
    enum Kind { kReference, kRange, kKeyword, kNumber } kind = kNumber;
    GridAddress first, second;
    int32 value = 0; // the keyword or the number
};

/// A formula as the model reads it: its operands joined by "+".
using Formula = std::vector<Operand>;

std::string Reference(const GridAddress& formulaCell, const GridAddress& cell)
{
    return "GRID[" + std::to_string(cell.row - formulaCell.row) + "," + std::to_string(cell.col - formulaCell.col) +
           "]";
}

std::string Stored(const GridAddress& cell, const Formula& formula)
{
    std::string text = "=";
    for (const Operand& o : formula) {
        if (text.size() > 1)
            text += "+";
        switch (o.kind) {
        case Operand::kReference:
            text += Reference(cell, o.first);
            break;
        case Operand::kRange:
            text += "SUM(" + Reference(cell, o.first) + ":" + Reference(cell, o.second) + ")";
            break;
        case Operand::kKeyword:
            text += std::string("SUM(") + kKeywords[o.value] + ")";
            break;
        case Operand::kNumber:
            text += std::to_string(o.value);
            break;
        }
    }
    return text;
}

/// The table as the formula commands should leave it: the cells' texts and the formulas of the formula
/// cells. Every formula cell holds one formula run followed by a space.
class Model
{
public:
    using Format = std::function<std::string(double)>;

    Model(Grid texts, Format format) : fTexts(std::move(texts)), fFormat(std::move(format)) {}

    const Grid& Texts() const { return fTexts; }

    /// The insert command: the formula alone is computed, "#error" when it closes a cycle.
    void Insert(const GridAddress& cell, const Formula& formula)
    {
        fFormulas[cell] = formula;
        Write(cell, OnCycle(cell) ? "" : Result(cell, formula));
    }

    /// Update-all: the formulas in the table's cell order, each reading what is there when it is computed;
    /// the cells of cycles show "#error".
    void UpdateAll()
    {
        std::set<GridAddress> cyclic;
        for (const auto& f : fFormulas)
            if (OnCycle(f.first))
                cyclic.insert(f.first);
        for (const auto& f : fFormulas) // a map of addresses is in row-by-row order
            Write(f.first, cyclic.count(f.first) ? "" : Result(f.first, f.second));
    }

private:
    int32 Rows() const { return static_cast<int32>(fTexts.size()); }
    int32 Columns() const { return static_cast<int32>(fTexts[0].size()); }
    const std::string& Text(const GridAddress& at) const { return fTexts[at.row][at.col]; }

    /// A result (empty for "#error") and the space after it.
    void Write(const GridAddress& cell, const std::string& result)
    {
        fTexts[cell.row][cell.col] = (result.empty() ? "#error" : result) + " ";
    }

    /// A cell takes part in a range or keyword when its text is not empty and reads as a number; a formula
    /// cell always does, the one being inserted too, since its result is about to be written.
    bool Counts(const GridAddress& at) const
    {
        return fFormulas.count(at) || (!Text(at).empty() && Text(at) != kNotANumber);
    }

    /// A cell's text read as a number: its digits, 0 without any ("#error", a word) or when they do not
    /// make a number.
    double Value(const GridAddress& at) const
    {
        if (Text(at) == kNotANumber)
            return 0;
        std::string digits;
        for (char c : Text(at))
            if ((c >= '0' && c <= '9') || c == '.')
                digits += c;
        return digits.empty() ? 0 : std::stod(digits);
    }

    /// The cells an operand reads, in the order the evaluation adds them.
    std::vector<GridAddress> Cells(const GridAddress& cell, const Operand& o) const
    {
        std::vector<GridAddress> read;
        auto take = [&](const GridAddress& at) {
            if (at == cell || Counts(at))
                read.push_back(at);
        };
        switch (o.kind) {
        case Operand::kReference:
            read.push_back(o.first);
            break;
        case Operand::kRange:
            if (o.first == o.second) {
                read.push_back(o.first);
                break;
            }
            take(o.first);
            for (int32 r = std::min(o.first.row, o.second.row); r <= std::max(o.first.row, o.second.row); ++r)
                for (int32 c = std::min(o.first.col, o.second.col); c <= std::max(o.first.col, o.second.col); ++c)
                    if (GridAddress(r, c) != o.first)
                        take(GridAddress(r, c));
            break;
        case Operand::kKeyword: {
            const bool column = o.value == kAbove || o.value == kBelow;
            const int32 from = o.value == kAbove || o.value == kLeft ? 0 : (column ? cell.row : cell.col) + 1;
            const int32 to = o.value == kAbove ? cell.row : o.value == kLeft ? cell.col : column ? Rows() : Columns();
            for (int32 i = from; i < to; ++i)
                take(column ? GridAddress(i, cell.col) : GridAddress(cell.row, i));
            break;
        }
        case Operand::kNumber:
            break;
        }
        return read;
    }

    /// The formula reaches its own cell through the formulas of other cells. Formula cells always count,
    /// so this depends only on the cells the formulas name, whatever the other cells hold.
    bool OnCycle(const GridAddress& cell) const
    {
        std::set<GridAddress> seen;
        std::vector<GridAddress> todo = {cell};
        while (!todo.empty()) {
            const GridAddress at = todo.back();
            todo.pop_back();
            for (const Operand& o : fFormulas.at(at))
                for (const GridAddress& read : Cells(at, o)) {
                    if (read == at || !fFormulas.count(read))
                        continue;
                    if (read == cell)
                        return true;
                    if (seen.insert(read).second)
                        todo.push_back(read);
                }
        }
        return false;
    }

    /// The formatted value, empty when the formula reads its own cell or overflows.
    std::string Result(const GridAddress& cell, const Formula& formula) const
    {
        double total = 0;
        for (const Operand& o : formula) {
            double value = o.kind == Operand::kNumber ? o.value : 0;
            for (const GridAddress& at : Cells(cell, o)) {
                if (at == cell)
                    return "";
                value += Value(at);
            }
            total += value;
            if (!std::isfinite(total))
                return "";
        }
        return fFormat(total);
    }

    Grid fTexts;
    std::map<GridAddress, Formula> fFormulas;
    Format fFormat;
};

class FormulaTableModelTest : public FormulaTest
{
protected:
    struct Table
    {
        Grid texts;
        std::vector<std::pair<GridAddress, Formula>> inserts; // the first ones, then the edits after updates
        size_t firstEdit = 0;
    };

    static Table RandomTable(std::mt19937& rng)
    {
        auto below = [&](int32 n) { return static_cast<int32>(rng() % static_cast<uint32>(n)); };
        Table t;
        const int32 rows = 1 + below(kLargestSide), cols = 1 + below(kLargestSide);
        t.texts.assign(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols)));
        for (auto& row : t.texts)
            for (auto& text : row) {
                const int32 kind = below(20);
                text = kind < 9 ? "" : kind < 16 ? std::to_string(1 + below(9)) : kind < 18 ? "x" : kNotANumber;
            }
        auto anyCell = [&] { return GridAddress(below(rows), below(cols)); };
        auto near = [&](const GridAddress& at) {
            return GridAddress(std::clamp(at.row + below(9) - 4, 0, rows - 1),
                               std::clamp(at.col + below(9) - 4, 0, cols - 1));
        };
        auto formula = [&](const GridAddress& cell) {
            Formula f(static_cast<size_t>(1 + below(3)));
            for (Operand& o : f) {
                const int32 kind = below(20);
                o.kind = kind < 7    ? Operand::kReference
                         : kind < 13 ? Operand::kRange
                         : kind < 18 ? Operand::kKeyword
                                     : Operand::kNumber;
                o.first = below(2) ? near(cell) : anyCell();
                o.second = near(o.first);
                o.value = o.kind == Operand::kKeyword ? below(4) : below(10);
            }
            return f;
        };
        std::vector<GridAddress> cells;
        for (int32 r = 0; r < rows; ++r)
            for (int32 c = 0; c < cols; ++c)
                cells.emplace_back(r, c);
        std::shuffle(cells.begin(), cells.end(), rng);
        cells.resize(std::min<size_t>(cells.size(), static_cast<size_t>(1 + below(kMostFormulas))));
        for (const GridAddress& cell : cells)
            t.inserts.emplace_back(cell, formula(cell));
        t.firstEdit = t.inserts.size();
        for (int32 n = below(4); n > 0; --n) {
            const GridAddress cell = below(2) ? cells[static_cast<size_t>(below(static_cast<int32>(cells.size())))]
                                              : anyCell();
            t.inserts.emplace_back(cell, formula(cell));
        }
        return t;
    }

    static std::string Show(const Grid& grid)
    {
        std::ostringstream out;
        for (const auto& row : grid) {
            for (const auto& text : row)
                out << "[" << text << "]";
            out << "\n";
        }
        return out.str();
    }

    static std::string Describe(const Table& t)
    {
        std::ostringstream out;
        out << Show(t.texts);
        for (size_t i = 0; i < t.inserts.size(); ++i)
            out << (i == t.firstEdit ? "after the updates: " : "") << "(" << t.inserts[i].first.row << ","
                << t.inserts[i].first.col << ") " << Stored(t.inserts[i].first, t.inserts[i].second) << "\n";
        return out.str();
    }

    std::string Format(double value) const
    {
        WideString text;
        fUtils->FormatResult(W("FormatNone"), 0, value, text);
        return U8(text);
    }

    /// Runs one table through its inserts and updates; the first step at which the table differs from the
    /// model, or "" when none does.
    std::string Differs(const Table& t)
    {
        auto fx = testkit::TableFixtureBuilder(t.texts).Build();
        Model model(t.texts, [this](double v) { return Format(v); });
        const auto document = ::GetUIDRef(fx->Document());
        auto check = [&](const std::string& step) -> std::string {
            if (fx->Grid() == model.Texts())
                return "";
            return step + ":\nexpected\n" + Show(model.Texts()) + "shown\n" + Show(fx->Grid());
        };
        auto update = [&](int n) -> std::string {
            for (int round = 0; round < n; ++round) {
                if (fUtils->ProcessUpdateAllFormulasCmd(document) != kSuccess)
                    return "update-all failed";
                model.UpdateAll();
                if (auto d = check("update " + std::to_string(round + 1)); !d.empty())
                    return d;
            }
            return "";
        };
        for (size_t i = 0; i < t.inserts.size(); ++i) {
            if (i == t.firstEdit)
                if (auto d = update(kUpdates); !d.empty())
                    return d;
            const auto& [cell, formula] = t.inserts[i];
            if (InsertFormula(*fx, cell.row, cell.col, Stored(cell, formula)) != kSuccess)
                return "insert " + std::to_string(i) + " failed";
            model.Insert(cell, formula);
            if (auto d = check("insert " + std::to_string(i)); !d.empty())
                return d;
        }
        return update(t.firstEdit == t.inserts.size() ? kUpdates : 2);
    }
};

TEST_F(FormulaTableModelTest, RandomTablesFollowTheCycleRuleAfterEveryInsertAndUpdate)
{
    const testkit::TestRounds tables(kFewestTables, kTimeBudget, "CALCENZA_RANDOM_TABLES");
    int failed = 0, n = 0;
    for (; tables.More(n); ++n) {
        std::mt19937 rng(static_cast<uint32>(n) * 2654435761u + 17);
        const Table t = RandomTable(rng);
        const std::string difference = Differs(t);
        if (difference.empty())
            continue;
        if (++failed <= 3)
            ADD_FAILURE() << "table " << n << "\n" << Describe(t) << difference;
    }
    EXPECT_EQ(failed, 0) << "of " << n << " tables";
}

} // namespace
