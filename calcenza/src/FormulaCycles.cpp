#include "FormulaCycles.h"

#include "CalcenzaFormulaParser.h"
#include "CalcenzaID.h"
#include "FormulaLanguage.h"

#include <algorithm>

namespace {

/// The cells of a table as the cycle search parses formulas over them: every body cell counts, whatever it
/// holds, so that ranges and keywords take in every cell they cover and parse alike whatever the cells hold.
class NamedCells : public FormulaCells
{
public:
    explicit NamedCells(const FormulaCells& cells) : fCells(cells), fBody(cells.GetBodyArea()) {}

    bool16 HasTable() const override { return fCells.HasTable(); }
    GridArea GetBodyArea() const override { return fBody; }
    ErrorCode GetCellText(const GridAddress& cell, WideString& text, icu::Locale&) const override
    {
        if (!fCells.HasTable() || !fBody.Contains(cell))
            return kCalcenzaNotANumberError;
        text += WideString("0");
        return kSuccess;
    }
    void GetCellAnchors(const GridArea& area, K2Vector<GridAddress>& anchors) const override
    {
        fCells.GetCellAnchors(area, anchors);
    }
    bool16 IsSameCell(const GridAddress& a, const GridAddress& b) const override { return fCells.IsSameCell(a, b); }
    GridAddress AnchorOf(const GridAddress& at) const override { return fCells.AnchorOf(at); }

private:
    const FormulaCells& fCells;
    GridArea fBody;
};

/// Appends the cells that the references of a postfix list name, function arguments included.
void CollectReadCells(const GridAddress& formulaCell, const FormulaPostfixList& postfix,
                      std::vector<GridAddress>& read)
{
    for (const FormulaToken& token : postfix) {
        GridAddress at;
        if (token.fType == kTokenGridReference &&
            FormulaLanguage::ResolveGridReference(formulaCell, token.fText, at) == kSuccess)
            read.push_back(at);
        CollectReadCells(formulaCell, token.fArguments, read);
    }
}

} // namespace

FormulaCycles::FormulaCycles(const FormulaCatalogue& catalogue, const FormulaCells& cells, CellFormulaSource source,
                             const CellFormulas* written)
    : fCatalogue(catalogue), fCells(cells), fSource(std::move(source)),
      fNamedCells(std::make_unique<NamedCells>(cells))
{
    if (written)
        fWritten = std::make_unique<CellFormulas>(*written);
}

FormulaCycles::~FormulaCycles() = default;

size_t FormulaCycles::NodeOf(const GridAddress& anchor)
{
    const auto found = fNodeOf.emplace(anchor, fNodes.size());
    if (found.second) {
        fNodes.emplace_back();
        fNodes.back().anchor = anchor;
    }
    return found.first->second;
}

void FormulaCycles::Explore(size_t node)
{
    const GridAddress anchor = fNodes[node].anchor;
    std::vector<WideString> formulas;
    GridAddress at = anchor;
    if (fWritten && fCells.IsSameCell(anchor, fWritten->cell)) {
        formulas = fWritten->formulas;
        at = fWritten->cell;
    } else {
        fSource(anchor, formulas);
    }
    std::vector<GridAddress> read;
    for (const WideString& formula : formulas) {
        CalcenzaFormulaParser parser(fCatalogue, *fNamedCells, at);
        FormulaPostfixList postfix;
        if (parser.Parse(formula, postfix) == kSuccess)
            CollectReadCells(at, postfix, read);
    }
    // Only body cells can be read; a formula that reads its own cell fails by itself.
    const GridArea body = fCells.GetBodyArea();
    std::vector<size_t> reads;
    for (const GridAddress& cell : read) {
        const GridAddress readAnchor = fCells.AnchorOf(cell);
        if (body.Contains(readAnchor) && readAnchor != anchor)
            reads.push_back(NodeOf(readAnchor));
    }
    std::sort(reads.begin(), reads.end());
    reads.erase(std::unique(reads.begin(), reads.end()), reads.end());
    fNodes[node].reads = std::move(reads);
}

void FormulaCycles::Search(size_t root)
{
    // Each frame: a node and the position of the next edge to follow.
    std::vector<std::pair<size_t, size_t>> walk;
    auto visit = [&](size_t node) {
        fNodes[node].visited = true;
        fNodes[node].index = fNodes[node].low = fNextIndex++;
        fNodes[node].onStack = true;
        fStack.push_back(node);
        Explore(node);
        walk.emplace_back(node, 0);
    };
    visit(root);
    while (!walk.empty()) {
        const size_t cell = walk.back().first;
        const size_t edge = walk.back().second;
        if (edge < fNodes[cell].reads.size()) {
            ++walk.back().second;
            const size_t to = fNodes[cell].reads[edge];
            if (!fNodes[to].visited)
                visit(to);
            else if (fNodes[to].onStack)
                fNodes[cell].low = std::min(fNodes[cell].low, fNodes[to].index);
            continue;
        }
        walk.pop_back();
        if (!walk.empty()) {
            Node& parent = fNodes[walk.back().first];
            parent.low = std::min(parent.low, fNodes[cell].low);
        }
        if (fNodes[cell].low != fNodes[cell].index)
            continue;
        // cell is the root of a strongly connected part: the nodes from it to the top of the stack.
        const bool cycle = fStack.back() != cell;
        size_t member = 0;
        do {
            member = fStack.back();
            fStack.pop_back();
            fNodes[member].onStack = false;
            fNodes[member].cyclic = cycle;
        } while (member != cell);
    }
}

bool FormulaCycles::Contains(const GridAddress& cell)
{
    const size_t node = NodeOf(fCells.AnchorOf(cell));
    if (!fNodes[node].visited)
        Search(node);
    return fNodes[node].cyclic;
}
