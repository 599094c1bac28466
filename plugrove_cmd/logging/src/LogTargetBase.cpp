/*
 * A target of any subclass leaves the registry when it is destroyed.
 */
#include "ulmo/LogTargetBase.h"

#include "ulmo/LogTargetRegistry.h"

namespace ulmo {

LogTargetBase::~LogTargetBase()
{
    LogTargetRegistry::Instance().Unregister(this);
}

} // namespace ulmo
