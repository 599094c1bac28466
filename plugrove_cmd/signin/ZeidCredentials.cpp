/*
 * Fills the process's credential record from one sign-in attempt. Each fetch builds a ZeidConnect
 * with the fixed client ID and scope, the secret from the environment and a new random device ID,
 * and runs it. On status 0 the shared ZeidTokenText is parsed into e-mail, token type and access
 * token, and the whole reply is kept.
 */
#include "ZeidCredentials.h"

#include "ZeidClientSettings.h"
#include "ZeidConnect.h"
#include "ZeidLoader.h"

#include <Poco/UUIDGenerator.h>
#include <memory>
#include <vector>

namespace {

// Each character listed in separators ends a piece. With keepEmpty, empty pieces are kept too,
// including a trailing one; Split("\"a\":\"b\"", ":", true) gives {"\"a\"", "\"b\""}, while a
// value that itself holds ":" gives three parts.
std::vector<std::string> Split(const std::string& text, const char* separators, bool keepEmpty)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (std::string(separators).find(c) == std::string::npos) {
            piece += c;
            continue;
        }
        if (keepEmpty || !piece.empty())
            pieces.push_back(piece);
        piece.clear();
    }
    if (keepEmpty || !piece.empty())
        pieces.push_back(piece);
    return pieces;
}

std::string WithoutQuotes(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != '"')
            out += c;
    return out;
}

} // namespace

ZeidCredentials& ZeidCredentials::instance()
{
    // Allocated once and never deleted, so it is still usable while static objects are being
    // destroyed.
    static ZeidCredentials* record = new ZeidCredentials;
    return *record;
}

std::int32_t ZeidCredentials::fetch()
{
    return fetchWith(nullptr);
}

std::int32_t ZeidCredentials::fetch(const ZeidLoader& loader)
{
    return fetchWith(&loader);
}

std::int32_t ZeidCredentials::fetchWith(const ZeidLoader* loader)
{
    // Each attempt presents a new random UUID as its device ID.
    const std::string deviceId = Poco::UUIDGenerator::defaultGenerator().createRandom().toString();
    const std::string secret = ZeidClientSettings::clientSecret(fProduction);
    std::unique_ptr<ZeidConnect> connect =
        loader ? std::make_unique<ZeidConnect>(ZeidClientSettings::kClientId, secret, ZeidClientSettings::kScope,
                                               deviceId, "", fProduction, *loader)
               : std::make_unique<ZeidConnect>(ZeidClientSettings::kClientId, secret, ZeidClientSettings::kScope,
                                               deviceId, "", fProduction);
    const std::int32_t status = connect->fetch();
    // Status 0 does not mean a token arrived; the shared text may still hold an earlier reply,
    // which is then applied again.
    if (status != 0)
        return status;
    applyReply(ZeidTokenText());
    return 0;
}

void ZeidCredentials::applyReply(const std::string& reply)
{
    for (const std::string& piece : Split(reply, ",{}[]", false)) {
        const std::vector<std::string> parts = Split(piece, ":", true);
        if (parts.size() != 2)
            continue;
        if (parts[0] == "\"email\"")
            fEmail = WithoutQuotes(parts[1]);
        else if (parts[0] == "\"token_type\"")
            fTokenType = WithoutQuotes(parts[1]);
        else if (parts[0] == "\"access_token\"")
            fAccessToken = WithoutQuotes(parts[1]);
    }
    fTokenText = reply;
}
