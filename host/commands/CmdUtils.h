#pragma once
#include "ICommand.h"
#include "ICommandSequence.h"

/// Creating and processing commands, command sequences, and the undo history.
///
/// Changes are recorded per step: every object that is PreDirtied while a command or sequence runs has its
/// state before the change kept. A top-level command or sequence that ends without error becomes one undo
/// step of its target database; one that ends with the global error code set is rolled back entirely. The
/// global error code is cleared when a top-level command or sequence begins and when it ends.
///
/// Failures inside: a failed nested command rolls back its own changes and leaves the error set for its
/// callers, always. A nested sequence that ends with the error set (or is aborted) rolls back its own
/// changes; what follows depends on the command or sequence it was begun in:
/// - by default the error stays set, so that the enclosing command or sequence fails and is rolled back
///   too unless its code clears the error;
/// - when the enclosing one has called ContainNestedSequenceFailures, the sequence gives back the error
///   code it found when it began, and the enclosing one goes on with the changes made before and after.
/// A command whose own steps may fail and that keeps the steps it finished (a pass command) sets the
/// global error code back to the value it found when its Do began.
namespace CmdUtils {

/// A new command of a boss class (one reference); null when the class has no ICommand.
PUBLIC_DECL ICommand* CreateCommand(ClassID cls);
/// Processes a command (the caller keeps its reference); returns the global error code after it ran.
PUBLIC_DECL ErrorCode ProcessCommand(ICommand* cmd);

/// Opens a sequence (one reference, given back by EndCommandSequence). Sequences nest.
PUBLIC_DECL ICommandSequence* BeginCommandSequence();
/// Ends a sequence and releases it: rolled back when the global error code is set; returns that code.
PUBLIC_DECL ErrorCode EndCommandSequence(ICommandSequence* seq);
/// Ends a sequence, rolling back all of its changes; releases it.
PUBLIC_DECL void AbortCommandSequence(ICommandSequence* seq);
/// Depth of open commands and sequences (0 at top level).
PUBLIC_DECL int32 GetNestingLevel();
/// From now until the innermost open command or sequence ends, a sequence begun directly inside it that
/// ends with the global error code set, or is aborted, rolls back only its own changes and sets the error
/// code back to what it was when the sequence began: the enclosing command goes on (EndCommandSequence
/// still returns the sequence's error). Sequences deeper down and commands processed inside keep the
/// default rule. Called in a command's Do, it holds for that command. kFailure when nothing is open.
PUBLIC_DECL ErrorCode ContainNestedSequenceFailures();

/// A sequence open for the lifetime of the object.
class PUBLIC_DECL SequenceContext
{
public:
    explicit SequenceContext(const PMString* name = nullptr);
    ~SequenceContext();
    SequenceContext(const SequenceContext&) = delete;
    SequenceContext& operator=(const SequenceContext&) = delete;

    ICommandSequence* GetSequence() const { return fSequence; }
    /// The global error code now: 0 while the sequence is sound.
    ErrorCode GetState() const;

private:
    ICommandSequence* fSequence;
};

/// Undo history of a database. A step is undone or redone only over what it recorded as it left it (each
/// object it made or deleted, and of each object it changed, the implementations that changed, or the
/// whole object when a change did not say which): when something changed one of those since (a change
/// without a step, a library command that saves at once, a step of another history), CanUndo or CanRedo
/// answers false and Undo or Redo returns kHistoryChangedError and changes nothing, until it is as the step
/// left it again. Changes since to other implementations of the same objects stay as they are.
/// While a command or sequence is open, CanUndo and CanRedo answer false and Undo and Redo fail.
PUBLIC_DECL bool16 CanUndo(IDataBase* db);
PUBLIC_DECL bool16 CanRedo(IDataBase* db);
/// Takes back the last step; kFailure when there is none or a command or sequence is open.
PUBLIC_DECL ErrorCode Undo(IDataBase* db);
/// Does the last undone step again; kFailure when there is none or a command or sequence is open.
PUBLIC_DECL ErrorCode Redo(IDataBase* db);
PUBLIC_DECL PMString GetUndoName(IDataBase* db);
PUBLIC_DECL PMString GetRedoName(IDataBase* db);
PUBLIC_DECL int32 CountUndoSteps(IDataBase* db);
/// Forgets the undo and redo history of a database, and then its deleted objects unless a step of another
/// database's history or an open command can still bring them back.
PUBLIC_DECL void ClearHistory(IDataBase* db);

} // namespace CmdUtils
