#pragma once
#include "AttributeBossList.h"
#include "ICommand.h"
#include "TableTypes.h"
#include "UIDRef.h"

/// Undoable commands on a table's attributes (the table model is the item). Each returns a new command
/// (one reference) for CmdUtils::ProcessCommand; the command fails with the error of the table operation
/// it runs (see ITableCommands and ITableAttrModifier).
namespace TableAttrCmds {

PUBLIC_DECL ICommand* ApplyTableAttrCmd(const UIDRef& table, const AttributeBossList& attrs);
PUBLIC_DECL ICommand* ApplyRowAttrCmd(const UIDRef& table, const RowRange& rows, const AttributeBossList& attrs);
PUBLIC_DECL ICommand* ApplyColumnAttrCmd(const UIDRef& table, const ColRange& cols, const AttributeBossList& attrs);
PUBLIC_DECL ICommand* ApplyCellAttrCmd(const UIDRef& table, const GridArea& area, const AttributeBossList& attrs);
/// Remove the overrides of the list's classes.
PUBLIC_DECL ICommand* ClearTableOverridesCmd(const UIDRef& table, const AttributeBossList& attrs);
PUBLIC_DECL ICommand* ClearRowOverridesCmd(const UIDRef& table, const RowRange& rows, const AttributeBossList& attrs);
PUBLIC_DECL ICommand* ClearColumnOverridesCmd(const UIDRef& table, const ColRange& cols,
                                              const AttributeBossList& attrs);
PUBLIC_DECL ICommand* ClearCellOverridesCmd(const UIDRef& table, const GridArea& area, const AttributeBossList& attrs);

} // namespace TableAttrCmds
