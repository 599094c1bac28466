/*
 * Implements the three clear commands that ClearOverrides processes. Each takes one table model as
 * its only item, resolves that table's attribute accessor and, in Clear, removes overrides through
 * the table's attribute modifier. The row and column commands read the range that ProcessClear
 * stores in the command's IRangeData and clear one line at a time; the table command clears the
 * table's own overrides. Do sends no notification.
 */
#include "ClearOverrides.h"

#include "CQvException.h"
#include "CmdUtils.h"
#include "Command.h"
#include "IRangeData.h"
#include "ITableAttrModifier.h"
#include "ITableCommands.h"
#include "ITableModel.h"
#include "ImplementationFactory.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "QvStylingID.h"
#include "RequiredInterfacePtr.h"

namespace {

/// The base of the three clear commands: with exactly one item, the table model it names.
class ClearOverridesCmdBase : public Command
{
public:
    explicit ClearOverridesCmdBase(IPMUnknown* boss) : Command(boss) {}

protected:
    void Do() override
    {
        // With no item or more than one, the command does nothing and reports no failure.
        if (fItemList.Length() != 1)
            return;
        try {
            // The single item is taken as the table model, and the accessor is queried from that
            // table.
            InterfacePtr<IPMUnknown> object(fItemList.GetRef(0), PMIID(IID_ITABLEMODEL));
            RequiredInterfacePtr<ITableModel> table(object, PMIID(IID_ITABLEMODEL));
            RequiredInterfacePtr<ITableAttrAccessor> accessor(table, PMIID(IID_ITABLEATTRACCESSOR));
            Clear(table, accessor);
        } catch (const CQvException&) {
            // Ends quietly: what was cleared stays cleared.
        }
    }
    void DoNotify() override {}
    // Called only after the table and its accessor have been resolved.
    virtual void Clear(ITableModel* table, ITableAttrAccessor* accessor) = 0;
};

/// Clears rows or columns one at a time, each with the overrides it has.
template <bool Rows>
class ClearLinesOverridesCmd : public ClearOverridesCmdBase
{
public:
    explicit ClearLinesOverridesCmd(IPMUnknown* boss) : ClearOverridesCmdBase(boss) {}

protected:
    void Clear(ITableModel* table, ITableAttrAccessor* accessor) override
    {
        // The range is read from the command's own boss, where ProcessClear put it.
        RequiredInterfacePtr<IRangeData> range(this, PMIID(IID_IRANGEDATA));
        RequiredInterfacePtr<ITableAttrModifier> modifier(table, PMIID(IID_ITABLEATTRMODIFIER));
        const int32 first = range->GetStart(), count = range->GetCount();
        for (int32 i = 0; i < count; ++i) {
            const int32 line = first + i;
            // Each line's current overrides serve as the list of what to clear from that line
            // alone.
            ITableAttrAccessor::AttrList keeper =
                Rows ? accessor->GetRowOverrides(line, 0) : accessor->GetColumnOverrides(line, 0);
            if (Rows)
                modifier->ClearRowOverrides(RowRange(line, 1), keeper.get());
            else
                modifier->ClearColumnOverrides(ColRange(line, 1), keeper.get());
        }
    }
    // The name is used as given, not translated.
    PMString* CreateName() override
    {
        return new PMString(Rows ? "kClearRowOverridesCmd" : "kClearColumnOverridesCmd",
                            PMString::kDontTranslateDuringCall);
    }
};

// Named subclasses give each instantiation its own implementation to register below.
class ClearRowOverridesCmd : public ClearLinesOverridesCmd<true>
{
public:
    using ClearLinesOverridesCmd<true>::ClearLinesOverridesCmd;
};

class ClearColumnOverridesCmd : public ClearLinesOverridesCmd<false>
{
public:
    using ClearLinesOverridesCmd<false>::ClearLinesOverridesCmd;
};

class ClearTableOverridesCmd : public ClearOverridesCmdBase
{
public:
    explicit ClearTableOverridesCmd(IPMUnknown* boss) : ClearOverridesCmdBase(boss) {}

protected:
    void Clear(ITableModel* table, ITableAttrAccessor* accessor) override
    {
        RequiredInterfacePtr<ITableAttrModifier> modifier(table, PMIID(IID_ITABLEATTRMODIFIER));
        // The table's current overrides are the list handed to the modifier.
        ITableAttrAccessor::AttrList keeper = accessor->GetTableOverrides();
        modifier->ClearTableOverrides(keeper.get());
    }
    PMString* CreateName() override
    {
        return new PMString("kClearTableOverridesCmd", PMString::kDontTranslateDuringCall);
    }
};

} // namespace

// Registers each command under its implementation ID.
CREATE_PMINTERFACE(ClearRowOverridesCmd, kClearRowOverridesCmdImpl);
CREATE_PMINTERFACE(ClearColumnOverridesCmd, kClearColumnOverridesCmdImpl);
CREATE_PMINTERFACE(ClearTableOverridesCmd, kClearTableOverridesCmdImpl);

