#pragma once
#include "ICommand.h"

/// Watches the commands that CmdUtils::ProcessCommand runs, at every nesting level: journals and injected
/// faults of tests. Watchers are told in the order they were added.
class PUBLIC_DECL CommandWatcher
{
public:
    virtual ~CommandWatcher() = default;

    /// The command's target is set up and its body is about to run; depth is the nesting level of the
    /// command itself (1 at top level). A non-zero result makes the command fail with that error instead
    /// of running its body; the first watcher that answers non-zero wins.
    virtual ErrorCode WillDo(ICommand* cmd, int32 depth)
    {
        (void)cmd;
        (void)depth;
        return kSuccess;
    }
    /// The command's body ran without error (or did not run because a watcher failed it: then not called).
    /// A non-zero result makes the command fail with that error after all: its changes are rolled back.
    virtual ErrorCode DidDo(ICommand* cmd)
    {
        (void)cmd;
        return kSuccess;
    }
    /// The command has been processed; result is what ProcessCommand returns.
    virtual void Processed(ICommand* cmd, ErrorCode result)
    {
        (void)cmd;
        (void)result;
    }
};

/// The watchers of command processing.
namespace CommandWatchers {

/// Adds a watcher (borrowed: it must stay alive until removed); adding one twice adds it once.
PUBLIC_DECL void Add(CommandWatcher* watcher);
PUBLIC_DECL void Remove(CommandWatcher* watcher);

/// Called by the command processor.
PUBLIC_DECL ErrorCode TellWillDo(ICommand* cmd, int32 depth);
PUBLIC_DECL ErrorCode TellDidDo(ICommand* cmd);
PUBLIC_DECL void TellProcessed(ICommand* cmd, ErrorCode result);

} // namespace CommandWatchers
