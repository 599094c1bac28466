#pragma once
#include "CommandIDs.h"
#include "PMString.h"
#include "UIDList.h"

/// A command: one undoable change of a database, processed by CmdUtils::ProcessCommand. Its data lives
/// in data interfaces of its boss; its item list names the objects it works on.
class ICommand : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ICOMMAND);

    /// kRegularUndo: one step of the undo history when processed at top level; kAutoUndo: joins the last
    /// step of its database; kUndoNotRequired: recorded nowhere.
    enum Undoability : int32 { kRegularUndo = 0, kAutoUndo = 1, kUndoNotRequired = 2 };
    enum CommandState : int32 { kNotDone = 0, kDone = 1, kFailed = 2 };

    virtual void SetItemList(const UIDList& items) = 0;
    /// The item list (never null).
    virtual const UIDList* GetItemList() const = 0;
    virtual void SetUndoability(Undoability u) = 0;
    virtual Undoability GetUndoability() const = 0;
    /// The undo name; set by the command's CreateName when processed, unless set before.
    virtual void SetName(const PMString& name) = 0;
    virtual PMString GetName() const = 0;
    virtual CommandState GetCommandState() const = 0;
    /// The database the command changes (set up when processed: by default the item list's database).
    virtual IDataBase* GetTarget() const = 0;
    virtual void SetTarget(IDataBase* db) = 0;
};
