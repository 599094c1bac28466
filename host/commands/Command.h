#pragma once
#include "CPMUnknown.h"
#include "ICommand.h"

class CommandProcessor;

/// Base of every command implementation. CmdUtils::ProcessCommand calls, in order: SetUpTarget, Do, then
/// (when no error is set) DoNotify, then CreateName (when no name was set). Do reports failure by setting
/// the global error code (ErrorUtils::PMSetGlobalErrorCode); the changes of a failed command are rolled back.
class PUBLIC_DECL Command : public CPMUnknown<ICommand>
{
public:
    explicit Command(IPMUnknown* boss) : CPMUnknown<ICommand>(boss) {}
    ~Command() override = default;

    void SetItemList(const UIDList& items) override { fItemList = items; }
    const UIDList* GetItemList() const override { return &fItemList; }
    void SetUndoability(Undoability u) override { fUndoability = u; }
    Undoability GetUndoability() const override { return fUndoability; }
    void SetName(const PMString& name) override
    {
        fName = name;
        fHasName = true;
    }
    PMString GetName() const override { return fName; }
    CommandState GetCommandState() const override { return fState; }
    IDataBase* GetTarget() const override { return fTarget; }
    void SetTarget(IDataBase* db) override { fTarget = db; }

protected:
    /// The command's body.
    virtual void Do() = 0;
    /// Tells observers about the change (nothing by default).
    virtual void DoNotify() {}
    /// A new undo name (the caller deletes it), or null for none.
    virtual PMString* CreateName() { return nullptr; }
    /// Sets the target database: by default the item list's.
    virtual void SetUpTarget() { SetTarget(fItemList.GetDataBase()); }

    UIDList fItemList;

private:
    friend class CommandProcessor;
    Undoability fUndoability = kRegularUndo;
    PMString fName;
    bool fHasName = false;
    CommandState fState = kNotDone;
    IDataBase* fTarget = nullptr;
};
