#pragma once
#include "IBoolData.h"
#include "ISession.h"
#include "QvStylingID.h"

/// The session's package-flavor switch (IID_IQVGILDENFLAVORSWITCH): the host's boolean that starts true,
/// which the resources bind to the session. It is switched off only around placing library items, so that
/// the placed copies behave as plain page items. Set and GetBool are its setter and getter.
typedef IBoolData IQvGildenFlavorSwitch;

/// The switch of the current session (one reference), or null.
inline IQvGildenFlavorSwitch* QueryGildenFlavorSwitch()
{
    ISession* session = GetExecutionContextSession();
    return session ? static_cast<IQvGildenFlavorSwitch*>(session->QueryInterface(PMIID(IID_IQVGILDENFLAVORSWITCH)))
                   : nullptr;
}
