// Automatic sign-in: the credentials of the user signed in on this device, through the sign-in library.
#include "CPlugrove.h"

#include "PlugroveCoreLib.h"
#include "ZeidCredentials.h"

std::int32_t CPlugrove::fetchCredentials()
{
    ZeidCredentials& record = ZeidCredentials::instance();
    record.setProduction(PlugroveIsProd());
    const std::int32_t status = record.fetch();
    if (status != 0)
        return status;
    setZeidCredentials(record.accessToken(), record.tokenType(), record.email(), record.tokenText());
    return 0;
}
