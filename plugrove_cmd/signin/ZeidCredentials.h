#pragma once
#include <cstdint>
#include <string>

class ZeidLoader;

/// The sign-in credentials that the automatic sign-in obtained: access token, token type, e-mail and
/// the whole token reply. Values stay from one fetch to the next; a fetch overwrites only what its
/// reply holds. Kept in memory only.
class ZeidCredentials
{
public:
    /// The process's record, made on first use and never destroyed.
    static ZeidCredentials& instance();

    ZeidCredentials() = default;

    /// One sign-in attempt through ZeidLoader::instance () (or the given loader) with a new device ID:
    /// 0, or -606 when the sign-in library or its reference is unavailable.
    std::int32_t fetch();
    std::int32_t fetch(const ZeidLoader& loader);

    /// Takes the e-mail, token type and access token out of a token reply and keeps the reply as the
    /// token text. The reply is split at every "," "{" "}" "[" "]"; a piece of exactly two parts around
    /// ":" whose first part is "email", "token_type" or "access_token" in double quotes gives that value,
    /// with every double quote removed.
    void applyReply(const std::string& reply);

    const std::string& accessToken() const { return fAccessToken; }
    const std::string& tokenType() const { return fTokenType; }
    const std::string& email() const { return fEmail; }
    const std::string& tokenText() const { return fTokenText; }

    bool production() const { return fProduction; }
    void setProduction(bool production) { fProduction = production; }

private:
    std::int32_t fetchWith(const ZeidLoader* loader);

    std::string fAccessToken;
    std::string fTokenType;
    std::string fEmail;
    std::string fTokenText;
    bool fProduction = true;
};
