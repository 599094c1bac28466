/*
 * Keeps one process-wide list of borrowed watcher pointers, guarded by one mutex, and tells each
 * watcher the stages of a command. Add ignores null and duplicates. The Tell functions walk a copy
 * taken under the lock and call watchers without holding it, so a watcher may add or remove
 * watchers while it is told. A watcher added during a round is first told in the next round.
 */
#include "CommandWatcher.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex gMutex;

std::vector<CommandWatcher*>& Watchers()
{
    // Never destroyed: the host may be stopped from a static destructor.
    static auto& watchers = *new std::vector<CommandWatcher*>();
    return watchers;
}

/// A copy, so that a watcher may add or remove watchers while it is told.
std::vector<CommandWatcher*> Current()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return Watchers();
}

bool StillAdded(CommandWatcher* w)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return std::find(Watchers().begin(), Watchers().end(), w) != Watchers().end();
}

} // namespace

namespace CommandWatchers {

void Add(CommandWatcher* watcher)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (watcher && std::find(Watchers().begin(), Watchers().end(), watcher) == Watchers().end())
        Watchers().push_back(watcher);
}

void Remove(CommandWatcher* watcher)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Watchers().erase(std::remove(Watchers().begin(), Watchers().end(), watcher), Watchers().end());
}

ErrorCode TellWillDo(ICommand* cmd, int32 depth)
{
    ErrorCode result = kSuccess;
    for (CommandWatcher* w : Current()) {
        // A watcher removed by an earlier watcher in this round is skipped, so it is never called
        // after its removal.
        if (!StillAdded(w))
            continue;
        const ErrorCode answer = w->WillDo(cmd, depth);
        // Every watcher is still called, but only the first non-zero answer is kept: answers 0, 5,
        // 7 return 5.
        if (result == kSuccess)
            result = answer;
    }
    return result;
}

ErrorCode TellDidDo(ICommand* cmd)
{
    ErrorCode result = kSuccess;
    for (CommandWatcher* w : Current()) {
        if (!StillAdded(w))
            continue;
        const ErrorCode answer = w->DidDo(cmd);
        if (result == kSuccess)
            result = answer;
    }
    return result;
}

void TellProcessed(ICommand* cmd, ErrorCode result)
{
    for (CommandWatcher* w : Current())
        if (StillAdded(w))
            w->Processed(cmd, result);
}

} // namespace CommandWatchers
