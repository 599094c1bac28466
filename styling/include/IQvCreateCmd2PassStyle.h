#pragma once
#include "ICommand.h"
#include "QvStylingID.h"
#include "UIDRef.h"

/// On page items (and page-item elements) that have a pass command of their own: makes a new, unprocessed
/// pass command of the item kind's boss. The caller owns the command, fills its data (item list, source UID
/// data, whole-item flag, attribute codes), processes and releases it.
class IQvCreateCmd2PassStyle : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVCREATECMD2PASSSTYLE);

    /// A new pass command (one reference), or null when the host cannot make one. The target does not
    /// decide the kind: the boss that carries the implementation does.
    virtual ICommand* CreatePassStyleCmd(const UIDRef& target) = 0;
};
