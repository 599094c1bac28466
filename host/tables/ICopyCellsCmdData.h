#pragma once
#include "IPMUnknown.h"
#include "TableIDs.h"
#include "TableTypes.h"
#include "UIDRef.h"

/// Data of the cell-copy command (kCopyCellsCmdBoss): copies the cells of a source area to the cells at
/// the same offsets from a target address.
class ICopyCellsCmdData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICOPYCELLSCMDDATA);

    /// What is copied. kCopySpans re-creates the source's merged cells in the target where the target
    /// positions hold single cells; kCopyText replaces each target cell's text by its source cell's text
    /// with the text's attributes. The other bits name attributes of cells, rows and columns that tables do
    /// not keep yet; they copy nothing.
    enum : int32 {
        kCopySpans = 0x01,
        kCopyCellAttributes = 0x02,
        kCopyRowAttributes = 0x04,
        kCopyColumnAttributes = 0x08,
        kCopyText = 0x10,
    };

    virtual void Set(const UIDRef& sourceTable, const GridArea& sourceArea, const UIDRef& targetTable,
                     const GridAddress& target, int32 flags) = 0;
    virtual UIDRef GetSourceTable() const = 0;
    virtual GridArea GetSourceArea() const = 0;
    virtual UIDRef GetTargetTable() const = 0;
    virtual GridAddress GetTargetAddress() const = 0;
    virtual int32 GetFlags() const = 0;
};
