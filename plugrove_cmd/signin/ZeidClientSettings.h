#pragma once
#include <string>

/// The command line's client at the sign-in service: its ID, the scope it asks for and its secrets.
/// The secrets are settings, read from the environment: PLUGROVE_ZEID_CLIENT_SECRET for the production
/// service and PLUGROVE_ZEID_STAGE_CLIENT_SECRET for the stage service. Without them the secret is a
/// placeholder that no service accepts.
class ZeidClientSettings
{
public:
    static const char* const kClientId;
    static const char* const kScope;
    static const char* const kPlaceholderSecret;

    /// The secret for the production or the stage service.
    static std::string clientSecret(bool production);
    /// The name of the setting that holds that secret.
    static const char* secretSetting(bool production);
};
