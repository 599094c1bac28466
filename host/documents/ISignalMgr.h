#pragma once
#include "IPMUnknown.h"

enum : uint32 {
    IID_ISIGNALMGR = 0x49,
    /// Document signals: the responders of a signal are the boss classes that plug-ins name as providers
    /// of its service ID.
    kNewDocSignalResponderService = 0xE0B,
    kAfterOpenDocSignalResponderService = 0xE0E,
    kBeforeCloseDocSignalResponderService = 0xE19,
};

/// A signal being sent to its responders: which signal it is. The signal's data are further interfaces of
/// the same object (a document signal carries IDocumentSignalData).
class ISignalMgr : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ISIGNALMGR);

    virtual ServiceID GetServiceID() const = 0;
};
