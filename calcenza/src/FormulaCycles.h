#pragma once
#include "FormulaCatalogue.h"
#include "FormulaCells.h"
#include "FormulaToken.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

/// A stored formula and the cell that holds it.
struct CellFormula
{
    GridAddress cell;
    WideString formula;
};

/// Appends the stored formulas that a cell of the table holds (none for a cell without a formula).
using CellFormulaSource = std::function<void(const GridAddress& cell, std::vector<WideString>& formulas)>;

/// The cells of a table whose formulas read their own result through the formulas of other cells: the
/// cells of every cycle of references. Each update would feed their results back into one another, so
/// they show an error. A formula reads the cells its references name and the counting cells of its ranges
/// and keywords, as parsing expands them; a formula that reads its own cell is the evaluator's to refuse.
///
/// The search follows references from the cells asked about and parses only the formulas it reaches, each
/// once, keeping what it found for later questions: a question costs what the cell's formulas read,
/// directly and through other formulas, never the rest of the table, and questions about every cell cost
/// one parse per formula. The parses are kept for evaluating the formulas (TakeParsed): their ranges and
/// keywords take in the cells that counted when the search reached them, the same cells the cycles were
/// found over, and evaluating reads the values the cells hold then.
class FormulaCycles
{
public:
    /// The formulas come from the source, their cells from cells (which, like the catalogue, must outlive
    /// the object). A formula about to be written (written, when given) stands for every formula of its
    /// cell, and that cell takes part in the ranges and keywords of other formulas, as its result will.
    FormulaCycles(const FormulaCatalogue& catalogue, const FormulaCells& cells, CellFormulaSource source,
                  const CellFormula* written = nullptr);
    ~FormulaCycles();
    FormulaCycles(const FormulaCycles&) = delete;
    FormulaCycles& operator=(const FormulaCycles&) = delete;

    /// The cell lies on a cycle (cells are told apart as the table's cells are, so two positions of one
    /// merged cell are one cell).
    bool Contains(const GridAddress& cell);

    /// Hands over the search's parse of a formula of the cell, once: the parser's code and postfix list.
    /// False when the search has not parsed that formula there, or has handed its parse over already.
    bool TakeParsed(const GridAddress& cell, const WideString& formula, ErrorCode& code, FormulaPostfixList& postfix);

private:
    /// A formula of a node's cell as the search parsed it.
    struct Parsed
    {
        WideString formula;
        ErrorCode code = kSuccess;
        FormulaPostfixList postfix;
        bool taken = false;
    };
    /// A cell the search met: the cells it reads and its state in the walk.
    struct Node
    {
        GridAddress anchor;
        /// Where its formulas were parsed: the written formula's cell, else the anchor.
        GridAddress parsedAt;
        std::vector<Parsed> parsed;
        std::vector<size_t> reads;
        size_t index = 0;
        size_t low = 0;
        bool visited = false;
        bool onStack = false;
        bool cyclic = false;
    };

    /// The node of a cell's anchor, made on first use.
    size_t NodeOf(const GridAddress& anchor);
    /// Parses the formulas of a node's cell and notes the cells they read.
    void Explore(size_t node);
    /// Tarjan's walk from a node that has not been visited, on an explicit stack; marks the cells of the
    /// strongly connected parts of more than one cell that it completes.
    void Search(size_t root);

    const FormulaCatalogue& fCatalogue;
    const FormulaCells& fCells;
    CellFormulaSource fSource;
    std::unique_ptr<CellFormula> fWritten;
    /// The cells with the written cell taking part, when there is one.
    std::unique_ptr<FormulaCells> fWrittenCells;
    /// The cells as parsing reads them.
    const FormulaCells* fParseCells;
    std::vector<Node> fNodes;
    std::map<GridAddress, size_t> fNodeOf;
    std::vector<size_t> fStack;
    size_t fNextIndex = 0;
};
