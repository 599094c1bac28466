#pragma once
#include "CPMUnknown.h"
#include "ITableModel.h"
#include "KeptState.h"
#include "UIDRef.h"

#include <map>
#include <vector>

class IPMStream;
class TextStory;
struct TextSlice;

/// The host's table (ITableModel on kTableModelBoss, persistent): a grid of grid IDs, one per position,
/// equal over the positions of one cell. Its cells' texts are threads of its story, owned by the table's
/// UID and keyed by grid ID, laid out in the order in which a row-by-row walk meets the cells' anchors.
/// Undo keeps its state (IKeptState) shared between commands until its layout changes.
class PUBLIC_DECL TableModel : public CPMUnknown<ITableModel>, public IKeptState
{
public:
    explicit TableModel(IPMUnknown* boss) : CPMUnknown<ITableModel>(boss) {}

    RowRange GetHeaderRows() const override { return RowRange(0, fHeader); }
    RowRange GetBodyRows() const override { return RowRange(fHeader, fRows - fHeader - fFooter); }
    RowRange GetFooterRows() const override { return RowRange(fRows - fFooter, fFooter); }
    RowRange GetTotalRows() const override { return RowRange(0, fRows); }
    ColRange GetTotalCols() const override { return ColRange(0, fCols); }
    GridArea GetHeaderArea() const override { return GridArea(0, 0, fHeader, fCols); }
    GridArea GetBodyArea() const override { return GridArea(fHeader, 0, fRows - fFooter, fCols); }
    GridArea GetFooterArea() const override { return GridArea(fRows - fFooter, 0, fRows, fCols); }
    GridArea GetTotalArea() const override { return GridArea(0, 0, fRows, fCols); }
    bool16 IsValidGridAddress(const GridAddress& at) const override;
    GridAddress GetCellAnchor(const GridAddress& at) const override;
    GridSpan GetCellSpan(const GridAddress& at) const override;
    GridArea GetCellArea(const GridAddress& at) const override;
    GridID GetGridID(const GridAddress& at) const override;
    GridAddress GetGridAddress(GridID id) const override;
    bool16 CanMergeCells(const GridArea& area) const override;
    ErrorCode MergeCells(const GridArea& area) override;
    ErrorCode UnmergeCell(const GridAddress& at) override;
    bool16 CanTakeHeaderRows(const RowRange& rows) const override;
    bool16 CanTakeFooterRows(const RowRange& rows) const override;
    UID GetFrameUID() const override { return fFrame; }

    /// Row kinds (see ITableCommands).
    ErrorCode MakeHeaderRows(const RowRange& rows);
    ErrorCode MakeFooterRows(const RowRange& rows);
    ErrorCode MakeBodyRows(const RowRange& rows);
    /// Gives the table its frame, which it owns.
    void SetFrame(UID frame);

    /// Sets up a new table of single cells in a story and lays out their threads.
    void Init(UID story, int32 header, int32 body, int32 footer, int32 columns);
    ErrorCode InsertRows(const RowRange& rows, Tables::ERelativePosition pos, PMReal height);
    ErrorCode DeleteRows(const RowRange& rows);
    PMReal GetRowHeight(int32 row) const;
    /// Copies cells of a source table (in the same database) into this table (see ICopyCellsCmdData).
    ErrorCode CopyCellsFrom(TableModel* source, const GridArea& area, const GridAddress& target, int32 flags);

    UID GetStoryUID() const { return fStory; }
    /// The story that holds the cell texts (the boss keeps it alive while the database lives).
    TextStory* Story() const;

    void ReadWrite(IPMStream* s, ImplementationID prop);
    std::shared_ptr<const void> KeepState() const override;
    void PutState(const std::shared_ptr<const void>& state) override;

private:
    struct State;
    /// Marks the table changed before its layout changes.
    void WillChange();

    int32& Slot(int32 row, int32 col) { return fGrid[static_cast<size_t>(row * fCols + col)]; }
    int32 SlotAt(int32 row, int32 col) const { return fGrid[static_cast<size_t>(row * fCols + col)]; }
    void BuildIndex() const;
    /// A cell spans the border above row b.
    bool SpansBorder(int32 b) const;
    /// Sets the header and footer counts.
    void SetSections(int32 header, int32 footer);
    /// Lays out the cell threads anew; replaced contents by grid ID.
    void SyncText(const std::map<int32, const TextSlice*>& contents = {});

    UID fStory;
    UID fFrame;
    int32 fRows = 0;
    int32 fCols = 0;
    int32 fHeader = 0;
    int32 fFooter = 0;
    int32 fNextGridID = 1;
    std::vector<int32> fGrid;
    std::vector<PMReal> fRowHeights;

    mutable std::shared_ptr<const State> fLastKept;
    mutable bool fIndexValid = false;
    mutable std::map<int32, GridArea> fCells;
};
