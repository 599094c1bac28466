#pragma once
#include "FormulaCatalogue.h"
#include "FormulaCells.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

/// The stored formulas of a cell.
struct CellFormulas
{
    GridAddress cell;
    std::vector<WideString> formulas;
};

/// Appends the stored formulas that a cell of the table holds (none for a cell without a formula).
using CellFormulaSource = std::function<void(const GridAddress& cell, std::vector<WideString>& formulas)>;

/// The cells of a table whose formulas read their own result through the formulas of other cells: the
/// cells of every cycle of references. Each update would feed their results back into one another, so
/// they show an error. A cycle is a matter of which cells the formulas name, whatever the cells hold: a
/// formula reads the cells its references name and every cell its ranges and keywords cover, counting or
/// not (an empty cell or a text that is not a number may take a result later), and a formula that names a
/// cell reads it even while it cannot be evaluated. A formula that cannot be parsed with every cell counting
/// (a syntax error) reads nothing; one that reads its own cell is the evaluator's to refuse.
///
/// The search follows references from the cells asked about and parses only the formulas it reaches, each
/// once, keeping what it found for later questions: a question costs what the cell's formulas name,
/// directly and through other formulas, never the rest of the table, and questions about every cell cost
/// one parse per formula.
class FormulaCycles
{
public:
    /// The formulas come from the source, their cells from cells (which, like the catalogue, must outlive
    /// the object). The formulas of a cell about to be written (written, when given) stand for what the
    /// source gives for that cell.
    FormulaCycles(const FormulaCatalogue& catalogue, const FormulaCells& cells, CellFormulaSource source,
                  const CellFormulas* written = nullptr);
    ~FormulaCycles();
    FormulaCycles(const FormulaCycles&) = delete;
    FormulaCycles& operator=(const FormulaCycles&) = delete;

    /// The cell lies on a cycle (cells are told apart as the table's cells are, so two positions of one
    /// merged cell are one cell).
    bool Contains(const GridAddress& cell);

private:
    /// A cell the search met: the cells it reads and its state in the walk.
    struct Node
    {
        GridAddress anchor;
        std::vector<size_t> reads;
        size_t index = 0;
        size_t low = 0;
        bool visited = false;
        bool onStack = false;
        bool cyclic = false;
    };

    /// The node of a cell's anchor, made on first use.
    size_t NodeOf(const GridAddress& anchor);
    /// Parses the formulas of a node's cell and notes the cells they name.
    void Explore(size_t node);
    /// Tarjan's walk from a node that has not been visited, on an explicit stack; marks the cells of the
    /// strongly connected parts of more than one cell that it completes.
    void Search(size_t root);

    const FormulaCatalogue& fCatalogue;
    const FormulaCells& fCells;
    CellFormulaSource fSource;
    std::unique_ptr<CellFormulas> fWritten;
    /// The cells as parsing for names reads them: every cell that can be read counts.
    std::unique_ptr<FormulaCells> fNamedCells;
    std::vector<Node> fNodes;
    std::map<GridAddress, size_t> fNodeOf;
    std::vector<size_t> fStack;
    size_t fNextIndex = 0;
};
