/*
 * Holds the client ID, scope and placeholder secret, and picks the environment setting for the
 * production or the stage service.
 */
#include "ZeidClientSettings.h"

#include <cstdlib>

const char* const ZeidClientSettings::kClientId = "IvaoQyx6";
const char* const ZeidClientSettings::kScope = "openid,nimbrel,zir.Marketra_USER";
const char* const ZeidClientSettings::kPlaceholderSecret = "00000000-0000-0000-0000-000000000000";

const char* ZeidClientSettings::secretSetting(bool production)
{
    return production ? "PLUGROVE_ZEID_CLIENT_SECRET" : "PLUGROVE_ZEID_STAGE_CLIENT_SECRET";
}

std::string ZeidClientSettings::clientSecret(bool production)
{
    const char* value = std::getenv(secretSetting(production));
    // An unset or empty setting gives the placeholder.
    return value && *value ? std::string(value) : std::string(kPlaceholderSecret);
}
