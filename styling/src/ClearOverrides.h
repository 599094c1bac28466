#pragma once
#include "ITableAttrAccessor.h"

class ITableCommands;
class ITableModel;

/// Removing a target table's own overrides before the table pass applies the source's: rows, columns and
/// the whole table through the engine's clear commands, cells directly through a walk of their overrides.
/// The routines throw CQvException when the host reports that a command failed.
namespace ClearOverrides {

/// Processes kQvStyling_ClearTableOverridessCmdBoss on the table.
void ClearTableOverrides(ITableModel* table);
/// Processes kQvStyling_ClearRowOverridessCmdBoss on the rows (first, count).
void ClearRowOverrides(ITableModel* table, int32 first, int32 count);
/// Processes kQvStyling_ClearColumnOverridessCmdBoss on the columns (first, count).
void ClearColumnOverrides(ITableModel* table, int32 first, int32 count);
/// Clears the overrides of every cell within the area (a merged cell only within it); no command.
void ClearCellOverridesInArea(ITableCommands* commands, const GridArea& area);

} // namespace ClearOverrides

/// Clears the overrides of each visited cell within an area through the table's command interface
/// (borrowed). Goes on over every cell.
class ClearCellOverridesCallback : public ITableAttrAccessor::CellOverridesCallback
{
public:
    ClearCellOverridesCallback(ITableCommands* commands, const GridArea& area) : fCommands(commands), fArea(area) {}
    int16 operator()(const GridArea& cellArea, const AttributeBossList* overrides) override;

private:
    ITableCommands* fCommands;
    GridArea fArea;
};
