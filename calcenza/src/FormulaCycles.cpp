#include "FormulaCycles.h"

#include "CalcenzaFormulaParser.h"
#include "FormulaLanguage.h"

#include <algorithm>
#include <limits>
#include <map>

namespace {

/// The anchor of the cell that covers a position (the position itself outside the table).
GridAddress AnchorOf(const FormulaCells& cells, const GridAddress& at)
{
    K2Vector<GridAddress> anchors;
    if (at.row >= 0 && at.col >= 0 && at.row < std::numeric_limits<int32>::max() &&
        at.col < std::numeric_limits<int32>::max())
        cells.GetCellAnchors(GridArea(at.row, at.col, at.row + 1, at.col + 1), anchors);
    return anchors.empty() ? at : anchors.front();
}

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

/// The cells of a graph that lie on a cycle (a strongly connected part of more than one cell, or a cell
/// that reads itself), by Tarjan's walk kept on an explicit stack.
std::vector<bool> OnCycles(const std::vector<std::vector<size_t>>& reads)
{
    const size_t n = reads.size();
    const size_t unvisited = n;
    std::vector<size_t> index(n, unvisited), low(n, 0);
    std::vector<bool> onStack(n, false), cyclic(n, false);
    std::vector<size_t> stack;
    size_t next = 0;
    // Each frame: a cell and the position of the next edge to follow.
    std::vector<std::pair<size_t, size_t>> walk;
    for (size_t root = 0; root < n; ++root) {
        if (index[root] != unvisited)
            continue;
        walk.emplace_back(root, 0);
        index[root] = low[root] = next++;
        stack.push_back(root);
        onStack[root] = true;
        while (!walk.empty()) {
            auto& [cell, edge] = walk.back();
            if (edge < reads[cell].size()) {
                const size_t to = reads[cell][edge++];
                if (to == cell) {
                    cyclic[cell] = true;
                } else if (index[to] == unvisited) {
                    index[to] = low[to] = next++;
                    stack.push_back(to);
                    onStack[to] = true;
                    walk.emplace_back(to, 0);
                } else if (onStack[to]) {
                    low[cell] = std::min(low[cell], index[to]);
                }
                continue;
            }
            const size_t done = cell;
            walk.pop_back();
            if (!walk.empty())
                low[walk.back().first] = std::min(low[walk.back().first], low[done]);
            if (low[done] != index[done])
                continue;
            // done is the root of a strongly connected part: the cells from it to the top of the stack.
            const bool cycle = stack.back() != done;
            size_t member = 0;
            do {
                member = stack.back();
                stack.pop_back();
                onStack[member] = false;
                cyclic[member] = cyclic[member] || cycle;
            } while (member != done);
        }
    }
    return cyclic;
}

} // namespace

FormulaCycles::FormulaCycles(const FormulaCatalogue& catalogue, const FormulaCells& cells,
                             const std::vector<CellFormula>& formulas)
    : fCells(&cells)
{
    // One node per cell that holds a formula.
    std::map<GridAddress, size_t> nodes;
    std::vector<GridAddress> anchors;
    for (const CellFormula& f : formulas) {
        const GridAddress anchor = AnchorOf(cells, f.cell);
        if (nodes.emplace(anchor, anchors.size()).second)
            anchors.push_back(anchor);
    }
    std::vector<std::vector<size_t>> reads(anchors.size());
    for (const CellFormula& f : formulas) {
        CalcenzaFormulaParser parser(catalogue, cells, f.cell);
        FormulaPostfixList postfix;
        if (parser.Parse(f.formula, postfix) != kSuccess)
            continue; // it shows an error and reads nothing
        std::vector<GridAddress> read;
        CollectReadCells(f.cell, postfix, read);
        std::vector<size_t>& edges = reads[nodes[AnchorOf(cells, f.cell)]];
        for (const GridAddress& at : read) {
            const auto node = nodes.find(AnchorOf(cells, at));
            if (node != nodes.end())
                edges.push_back(node->second);
        }
    }
    const std::vector<bool> cyclic = OnCycles(reads);
    for (size_t i = 0; i < anchors.size(); ++i)
        if (cyclic[i])
            fCyclic.insert(anchors[i]);
}

bool FormulaCycles::Contains(const GridAddress& cell) const
{
    return fCells && fCyclic.count(AnchorOf(*fCells, cell)) > 0;
}
