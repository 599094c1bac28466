#pragma once
#include "ICommand.h"
#include "K2Vector.h"
#include "TableTypes.h"
#include "UIDList.h"
#include "UIDRef.h"

#include <optional>

/// What the runner makes of a command that cannot take the whole order.
enum class PassLackRule
{
    /// No command, or one without the source datum or the code list, passes nothing: kFailure.
    kFailure,
    /// No command, or one without the source datum, has nothing to pass: kSuccess, nothing processed; a
    /// command without the code list is processed without codes. The rule of the element pass.
    kNothingToPass,
};

/// What a pass command is given: the items it styles, the source it styles them from and the attribute
/// codes it passes; the whole-item flag and the table area go to the commands that carry them (no flag
/// leaves the command's own); lackRule says what a command that cannot take them counts as.
struct PassOrder
{
    UIDList targets;
    UIDRef source;
    K2Vector<int32> codes;
    std::optional<bool16> wholeItem = kTrue;
    GridArea area;
    PassLackRule lackRule = PassLackRule::kFailure;
};

/// The pass command that an item makes for itself (one reference, unprocessed), or null when the item has
/// no pass command of its own.
ICommand* QueryOwnPassCommand(const UIDRef& item);

/// What a pass command lacked of the order.
enum class PassCommandLack { kNothing, kCommand, kSourceDatum, kCodeList };

/// Gives a made pass command (taken over, may be null) the order and processes it: the command's result.
/// A command that cannot take the order is not processed and counts as the order's lackRule says; lack,
/// when given, tells what it lacked.
ErrorCode RunPassCommand(ICommand* made, const PassOrder& order, PassCommandLack* lack = nullptr);
