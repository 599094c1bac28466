/*
 * Builds tables in new documents for tests and reads them back. TableFixtureBuilder only stores
 * settings until Build, which opens a document with one story and calls BuildIn. BuildIn checks
 * the grid, creates the table, writes the texts, merges, then sets languages, and throws
 * std::runtime_error on any failure. TableFixture keeps the document, story and table references
 * and closes the document on destruction while the host runs. ScopedHost stops the host only when
 * it was the one that started it.
 */
#include "TableFixture.h"

#include "DocumentUtils.h"
#include "Host.h"
#include "PersistUtils.h"
#include "TableUtils.h"
#include "TextUtils.h"

#include <stdexcept>

namespace testkit {

// fStarted is true only when no host was running, so a ScopedHost nested inside another neither
// starts nor stops the host.
ScopedHost::ScopedHost() : fStarted(!Host::IsRunning())
{
    if (fStarted)
        Host::Start();
}

ScopedHost::~ScopedHost()
{
    if (fStarted)
        Host::Stop();
}

TableFixture::TableFixture(InterfacePtr<IDocument> doc, UIDRef story, UIDRef table)
    : fDocument(std::move(doc)), fStory(story), fTable(table)
{
}

TableFixture::~TableFixture()
{
    // Closing needs a running host, so a fixture that outlives its ScopedHost leaves the document
    // as it is.
    if (fDocument && Host::IsRunning())
        DocumentUtils::CloseDocument(fDocument);
}

InterfacePtr<ITableModel> TableFixture::Model() const
{
    return InterfacePtr<ITableModel>(fTable, PMIID(IID_ITABLEMODEL));
}

InterfacePtr<ITextModel> TableFixture::Text() const
{
    return InterfacePtr<ITextModel>(fStory, PMIID(IID_ITEXTMODEL));
}

std::string TableFixture::CellText(int32 row, int32 col) const
{
    WideString text;
    TableUtils::GetCellText(fTable, GridAddress(row, col), text);
    return text.GetUTF8String();
}

std::vector<std::vector<std::string>> TableFixture::Grid() const
{
    std::vector<std::vector<std::string>> grid;
    InterfacePtr<ITableModel> model = Model();
    if (!model)
        return grid;
    const int32 rows = model->GetTotalRows().count, cols = model->GetTotalCols().count;
    for (int32 r = 0; r < rows; ++r) {
        grid.emplace_back();
        for (int32 c = 0; c < cols; ++c)
            grid.back().push_back(model->GetCellAnchor(GridAddress(r, c)) == GridAddress(r, c) ? CellText(r, c) : "");
    }
    return grid;
}

TableFixtureBuilder::TableFixtureBuilder(std::vector<std::vector<std::string>> rows) : fRows(std::move(rows)) {}

TableFixtureBuilder& TableFixtureBuilder::HeaderRows(int32 n)
{
    fHeaderRows = n;
    return *this;
}

TableFixtureBuilder& TableFixtureBuilder::FooterRows(int32 n)
{
    fFooterRows = n;
    return *this;
}

TableFixtureBuilder& TableFixtureBuilder::Merge(const GridArea& area)
{
    fMerges.push_back(area);
    return *this;
}

TableFixtureBuilder& TableFixtureBuilder::Language(int16 languageID)
{
    fLanguage = languageID;
    return *this;
}

TableFixtureBuilder& TableFixtureBuilder::CellLanguage(const GridAddress& at, int16 languageID)
{
    fCellLanguages.emplace_back(at, languageID);
    return *this;
}

TableFixtureBuilder& TableFixtureBuilder::StoryText(const std::string& utf8)
{
    fStoryText = utf8;
    return *this;
}

std::unique_ptr<TableFixture> TableFixtureBuilder::Build() const
{
    InterfacePtr<IDocument> doc(DocumentUtils::NewDocument(PMString("Fixture", PMString::kDontTranslateDuringCall)));
    if (!doc)
        throw std::runtime_error("the host is not running");
    IDataBase* db = ::GetDataBase(doc);
    const UIDRef story = TextUtils::CreateStory(db, WideString::FromUTF8(fStoryText));
    // The story is made outside the try, but any throw from BuildIn closes the new document before
    // rethrowing, so a bad grid leaves no document open.
    try {
        const UIDRef table = BuildIn(story);
        return std::make_unique<TableFixture>(doc, story, table);
    } catch (...) {
        DocumentUtils::CloseDocument(doc);
        throw;
    }
}

UIDRef TableFixtureBuilder::BuildIn(const UIDRef& story) const
{
    const int32 rows = static_cast<int32>(fRows.size());
    const int32 cols = rows ? static_cast<int32>(fRows.front().size()) : 0;
    // Header and footer rows may take every row and leave zero body rows; for example, 4 rows with
    // 1 header and 1 footer give 2 body rows.
    if (rows == 0 || cols == 0 || fHeaderRows < 0 || fFooterRows < 0 || fHeaderRows + fFooterRows > rows)
        throw std::runtime_error("bad table grid or row counts");
    for (const auto& row : fRows)
        if (static_cast<int32>(row.size()) != cols)
            throw std::runtime_error("every row needs as many cells as the first");
    const UIDRef table = TableUtils::CreateTable(story, fHeaderRows, rows - fHeaderRows - fFooterRows, fFooterRows, cols);
    if (table == UIDRef::gNull)
        throw std::runtime_error("cannot make the table");
    for (int32 r = 0; r < rows; ++r)
        for (int32 c = 0; c < cols; ++c) {
            const std::string& s = fRows[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (!s.empty() && TableUtils::SetCellText(table, GridAddress(r, c), WideString::FromUTF8(s)) != kSuccess)
                throw std::runtime_error("cannot write a cell");
        }
    // Texts are written before merging, so a merged cell keeps the text of its anchor.
    InterfacePtr<ITableModel> model(table, PMIID(IID_ITABLEMODEL));
    for (const GridArea& area : fMerges) {
        // Bottom and right bounds are exclusive; only in-grid positions other than the top-left
        // are checked, and out-of-grid ones are left to MergeCells.
        for (int32 r = area.topRow; r < area.bottomRow; ++r)
            for (int32 c = area.leftCol; c < area.rightCol; ++c)
                if ((r != area.topRow || c != area.leftCol) && r >= 0 && r < rows && c >= 0 && c < cols &&
                    !fRows[static_cast<size_t>(r)][static_cast<size_t>(c)].empty())
                    throw std::runtime_error("a merged position other than the anchor must be empty");
        if (model->MergeCells(area) != kSuccess)
            throw std::runtime_error("cannot merge an area");
    }
    InterfacePtr<ITextModel> text(story, PMIID(IID_ITEXTMODEL));
    // Finds the cell's character range in the story and applies the language to the end minus
    // start characters of that range.
    auto setLanguage = [&](const GridAddress& at, int16 id) {
        int32 start = 0, end = 0;
        if (!TableUtils::GetCellTextRange(table, at, &start, &end) ||
            TextUtils::SetLanguage(text, start, end - start, id) != kSuccess)
            throw std::runtime_error("cannot set a cell's language");
    };
    // The whole-table language goes first and per-cell languages after, so a CellLanguage entry
    // overrides it; 0 means no whole-table language.
    if (fLanguage != 0)
        for (CellIterator it = model->begin(model->GetTotalArea()); it != model->end(model->GetTotalArea()); ++it)
            setLanguage(*it, fLanguage);
    for (const auto& cl : fCellLanguages)
        setLanguage(cl.first, cl.second);
    return table;
}

} // namespace testkit
