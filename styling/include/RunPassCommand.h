#pragma once
#include "ICommand.h"
#include "K2Vector.h"
#include "TableTypes.h"
#include "UIDList.h"
#include "UIDRef.h"

/// What a pass command is given: the items it styles, the source it styles them from and the attribute
/// codes it passes; the whole-item flag and the table area go to the commands that carry them.
struct PassOrder
{
    UIDList targets;
    UIDRef source;
    K2Vector<int32> codes;
    bool16 wholeItem = kTrue;
    GridArea area;
};

/// The pass command that an item makes for itself (one reference, unprocessed), or null when the item has
/// no pass command of its own.
ICommand* QueryOwnPassCommand(const UIDRef& item);

/// What a pass command lacked, so that it was not processed.
enum class PassCommandLack { kNothing, kCommand, kSourceDatum, kCodeList };

/// Gives a made pass command (taken over, may be null) the order and processes it: the command's result.
/// kFailure when there is no command, or when it lacks the source datum or the code list, as it would
/// pass nothing; lack, when given, tells which.
ErrorCode RunPassCommand(ICommand* made, const PassOrder& order, PassCommandLack* lack = nullptr);
