#pragma once
#include "IDocument.h"
#include "ITableModel.h"
#include "ITextModel.h"
#include "InterfacePtr.h"
#include "UIDRef.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

/// Starts the host for the lifetime of the object (stops it after, when it was not running before).
class ScopedHost
{
public:
    ScopedHost();
    ~ScopedHost();
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;

private:
    bool fStarted;
};

/// A table made by TableFixtureBuilder in a new open document; the document is closed when the fixture goes.
class TableFixture
{
public:
    TableFixture(InterfacePtr<IDocument> doc, UIDRef story, UIDRef table);
    ~TableFixture();
    TableFixture(const TableFixture&) = delete;
    TableFixture& operator=(const TableFixture&) = delete;

    IDocument* Document() const { return fDocument.get(); }
    IDataBase* DataBase() const { return fTable.GetDataBase(); }
    const UIDRef& Story() const { return fStory; }
    const UIDRef& Table() const { return fTable; }
    InterfacePtr<ITableModel> Model() const;
    InterfacePtr<ITextModel> Text() const;
    /// A cell's text without its end marker, as UTF-8 ("" outside the table).
    std::string CellText(int32 row, int32 col) const;
    /// Every row's cell texts (UTF-8), one entry per column; positions covered by a merged cell other than
    /// its anchor read "".
    std::vector<std::vector<std::string>> Grid() const;

private:
    InterfacePtr<IDocument> fDocument;
    UIDRef fStory;
    UIDRef fTable;
};

/// Builds a table from a grid of strings (UTF-8; every row as long as the first):
///
///     testkit::ScopedHost host;
///     auto fx = testkit::TableFixtureBuilder({{"Item", "Price"}, {"a", "1.5"}, {"b", "2"}, {"Total", ""}})
///                   .HeaderRows(1).FooterRows(1).Merge(GridArea(3, 0, 4, 2)).Language(0x0409).Build();
///     InterfacePtr<ITableModel> model = fx->Model();
///
/// Rows run header rows first, then body rows, then footer rows. A merged area keeps the text of its
/// top-left string; the strings of the other positions must be empty. A "\r" in a string ends a paragraph.
class TableFixtureBuilder
{
public:
    explicit TableFixtureBuilder(std::vector<std::vector<std::string>> rows);

    TableFixtureBuilder& HeaderRows(int32 n);
    TableFixtureBuilder& FooterRows(int32 n);
    /// Merges an area after the texts are in.
    TableFixtureBuilder& Merge(const GridArea& area);
    /// The host language ID of every cell's text (none by default).
    TableFixtureBuilder& Language(int16 languageID);
    /// The host language ID of one cell's text (wins over Language).
    TableFixtureBuilder& CellLanguage(const GridAddress& at, int16 languageID);
    /// The story's own text around the table (empty by default).
    TableFixtureBuilder& StoryText(const std::string& utf8);

    /// A new document with one story that holds the table. Throws std::runtime_error on a bad grid.
    std::unique_ptr<TableFixture> Build() const;
    /// Adds the table to an existing story; returns its reference. Throws std::runtime_error on a bad grid.
    UIDRef BuildIn(const UIDRef& story) const;

private:
    std::vector<std::vector<std::string>> fRows;
    int32 fHeaderRows = 0;
    int32 fFooterRows = 0;
    std::vector<GridArea> fMerges;
    int16 fLanguage = 0;
    std::vector<std::pair<GridAddress, int16>> fCellLanguages;
    std::string fStoryText;
};

} // namespace testkit
