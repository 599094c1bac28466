#pragma once
#include "CPMUnknown.h"
#include "IDataExchangeHandler.h"
#include "InterfacePtr.h"
#include "QvStylingID.h"

/// The boss that carries the package flavor's drag data: StyleDataExchHandler over the host's library
/// handler (bound under IID_IQVSTYLINGDATAEXCHANGEHANDLER) and the host's library source.
constexpr uint32 kQvGildensDataExchangeHandlerBoss = 0x4968F;

/// A data-exchange handler that passes every operation to the host handler its boss carries under
/// IID_IQVSTYLINGDATAEXCHANGEHANDLER.
class CQvDataExchangeHandler : public CPMUnknown<IDataExchangeHandler>
{
public:
    explicit CQvDataExchangeHandler(IPMUnknown* boss) : CPMUnknown<IDataExchangeHandler>(boss) {}

    void Clear() override { Inner()->Clear(); }
    void Reset() override { Inner()->Reset(); }
    bool16 IsEmpty() const override { return Inner()->IsEmpty(); }
    PMFlavor GetFlavor() const override { return Inner()->GetFlavor(); }
    PMRect GetDataBounds(IPMUnknown* view) const override { return Inner()->GetDataBounds(view); }
    bool16 CanHandleFlavor(PMFlavor flavor) const override { return Inner()->CanHandleFlavor(flavor); }
    void AddedToScrap(IPMUnknown* source) override { Inner()->AddedToScrap(source); }
    void RemovedFromScrap(IPMUnknown* source) override { Inner()->RemovedFromScrap(source); }
    ErrorCode CopyFrom(IDataExchangeHandler* other) override { return Inner()->CopyFrom(other); }
    ErrorCode ExportData(IPMUnknown* stream, PMFlavor flavor, IPMUnknown* context) override
    {
        return Inner()->ExportData(stream, flavor, context);
    }
    ErrorCode ImportData(IPMUnknown* stream, PMFlavor flavor, IPMUnknown* context) override
    {
        return Inner()->ImportData(stream, flavor, context);
    }
    ErrorCode ConvertExternal(IPMUnknown* context) override { return Inner()->ConvertExternal(context); }

protected:
    /// The inner handler; the resources always bind it on this boss.
    InterfacePtr<IDataExchangeHandler> Inner() const
    {
        return InterfacePtr<IDataExchangeHandler>(this, PMIID(IID_IQVSTYLINGDATAEXCHANGEHANDLER));
    }
};
