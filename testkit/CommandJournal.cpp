/*
 * Records commands as a command watcher that is registered while the journal lives. WillDo appends
 * an entry when a command begins and pushes the entry's index onto the open stack. Processed finds
 * the innermost open entry of the same command, fills in its result and undo name, and removes it
 * from the stack. So entries stay in start order while their completion can be nested.
 */
#include "CommandJournal.h"

#include "ObjectModel.h"

#include "BossObject.h"

namespace testkit {

CommandJournal::CommandJournal()
{
    CommandWatchers::Add(this);
}

CommandJournal::~CommandJournal()
{
    CommandWatchers::Remove(this);
}

ErrorCode CommandJournal::WillDo(ICommand* cmd, int32 depth)
{
    Entry e;
    const BossObject* boss = BossObject::FromInterface(cmd);
    e.cls = boss ? boss->GetClass() : kInvalidClass;
    ClassDefinition def;
    if (ObjectModel::Instance().FindClass(e.cls, def))
        e.className = def.name;
    // The reference is added before reset, so the entry owns a reference of its own and the
    // command can still be read after its caller releases it.
    cmd->AddRef();
    e.command.reset(cmd);
    // The item list is copied now, before the command's body can change it.
    e.itemList = *cmd->GetItemList();
    e.depth = depth;
    // The size before push_back is the index the new entry is about to get.
    fOpen.push_back(fEntries.size());
    fEntries.push_back(std::move(e));
    return kSuccess;
}

void CommandJournal::Processed(ICommand* cmd, ErrorCode result)
{
    // The innermost open entry of this command (a command processed again inside itself is not expected).
    for (auto it = fOpen.rbegin(); it != fOpen.rend(); ++it) {
        Entry& e = fEntries[*it];
        if (e.command.get() != cmd)
            continue;
        e.result = result;
        e.processed = true;
        e.name = cmd->GetName().GetUTF8String();
        // std::next(it).base() is the forward iterator for the same element as the reverse
        // iterator it. When no open entry matches, nothing changes.
        fOpen.erase(std::next(it).base());
        return;
    }
}

std::vector<const CommandJournal::Entry*> CommandJournal::OfClass(ClassID cls) const
{
    std::vector<const Entry*> out;
    for (const Entry& e : fEntries)
        if (e.cls == cls)
            out.push_back(&e);
    return out;
}

std::string CommandJournal::Describe() const
{
    std::string out;
    for (const Entry& e : fEntries) {
        // For example, depth 1 gives no blanks and depth 3 gives four.
        out.append(static_cast<size_t>(2 * (e.depth > 1 ? e.depth - 1 : 0)), ' ');
        out += e.className.empty() ? "?" : e.className;
        if (e.result != kSuccess)
            out += " !";
        out += "\n";
    }
    return out;
}

void CommandJournal::Clear()
{
    fEntries.clear();
    fOpen.clear();
}

} // namespace testkit
