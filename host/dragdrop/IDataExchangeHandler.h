#pragma once
#include "DragDropIDs.h"
#include "IFlavorData.h"
#include "PMMatrix.h"

/// The data of a drag (or of the clipboard) in one flavor. The data themselves lie in other interfaces of the
/// handler's boss (IPageItemScrapData, ILibrarySource); the handler answers for them.
class IDataExchangeHandler : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IDATAEXCHANGEHANDLER);

    /// Empties the data.
    virtual void Clear() = 0;
    /// Empties the data and forgets what was imported from outside.
    virtual void Reset() = 0;
    virtual bool16 IsEmpty() const = 0;
    /// The handler's flavor.
    virtual PMFlavor GetFlavor() const = 0;
    /// The bounds of the data on the pasteboard, given the view they are dropped on (an empty rectangle
    /// when they have none).
    virtual PMRect GetDataBounds(IPMUnknown* view) const = 0;
    virtual bool16 CanHandleFlavor(PMFlavor flavor) const = 0;
    /// Told that it became the data of a drag (the source object) and that the drag ended.
    virtual void AddedToScrap(IPMUnknown* source) = 0;
    virtual void RemovedFromScrap(IPMUnknown* source) = 0;
    /// Takes the data of another handler of the same flavor; kFailure for another flavor.
    virtual ErrorCode CopyFrom(IDataExchangeHandler* other) = 0;
    /// Conversions to and from outside formats: the host knows none (kFailure, nothing changes).
    virtual ErrorCode ExportData(IPMUnknown* stream, PMFlavor flavor, IPMUnknown* context) = 0;
    virtual ErrorCode ImportData(IPMUnknown* stream, PMFlavor flavor, IPMUnknown* context) = 0;
    virtual ErrorCode ConvertExternal(IPMUnknown* context) = 0;
};
