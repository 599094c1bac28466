#pragma once
#include "CommandWatcher.h"
#include "InterfacePtr.h"

#include <string>
#include <vector>

namespace testkit {

/// Records every command processed while it lives, at any nesting level, in the order the commands began:
///
///     testkit::CommandJournal journal;
///     ... run the code under test ...
///     ASSERT_EQ(journal.Count(ClassID(kApplyTextAttrCmdBoss)), 3);
///     InterfacePtr<IBoolData> flag = journal[0].Data<IBoolData>(PMIID(IID_IBOOLDATA));
///
/// An entry keeps the command itself (so its data interfaces can be read afterwards, as the command left
/// them) and what it was given: its class, its item list as it was when its body began, its depth.
class CommandJournal : public CommandWatcher
{
public:
    struct Entry
    {
        ClassID cls;
        /// The class name the boss was defined with ("" when unknown).
        std::string className;
        InterfacePtr<ICommand> command;
        /// The item list as given, before the command's body ran.
        UIDList itemList;
        /// Nesting level of the command (1 at top level).
        int32 depth = 0;
        /// What ProcessCommand returned; kSuccess until the command has been processed.
        ErrorCode result = kSuccess;
        bool processed = false;
        /// The command's undo name after processing ("" when it has none).
        std::string name;

        /// A data interface of the command (one reference held by the result), or null.
        template <class T>
        InterfacePtr<T> Data(PMIID iid = PMIID(T::kDefaultIID)) const
        {
            return InterfacePtr<T>(command.get(), iid);
        }
    };

    CommandJournal();
    ~CommandJournal() override;
    CommandJournal(const CommandJournal&) = delete;
    CommandJournal& operator=(const CommandJournal&) = delete;

    const std::vector<Entry>& Entries() const { return fEntries; }
    int32 Size() const { return static_cast<int32>(fEntries.size()); }
    const Entry& operator[](int32 n) const { return fEntries.at(static_cast<size_t>(n)); }
    /// The entries of one class, in order.
    std::vector<const Entry*> OfClass(ClassID cls) const;
    int32 Count(ClassID cls) const { return static_cast<int32>(OfClass(cls).size()); }
    /// The class names of the entries in order, with failed ones marked "!" and nested ones indented by
    /// two blanks per level below the top: one line per command (for readable test expectations).
    std::string Describe() const;
    void Clear();

    ErrorCode WillDo(ICommand* cmd, int32 depth) override;
    void Processed(ICommand* cmd, ErrorCode result) override;

private:
    std::vector<Entry> fEntries;
    /// Indexes of the entries still being processed, innermost last.
    std::vector<size_t> fOpen;
};

} // namespace testkit
