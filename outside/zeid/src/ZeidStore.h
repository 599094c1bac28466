#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zeid {

/// A client registered with a service: its ID, the SHA-256 of its secret (hex) and the scopes it may ask.
struct Client
{
    std::string id;
    bool production = false;
    std::string secretSha256;
    std::vector<std::string> scopes;
};

/// An account signed in on the device.
struct Account
{
    std::string userId;
    std::string email;
    std::string name;
    bool isDefault = false;
    bool signedIn = true;
};

/// The library's data file:
///   <Zeid>
///     <Client id="..." service="production|stage" secretSha256="..." scopes="a,b,c"/>
///     <Account userId="..." email="..." name="..." default="true" signedIn="true"/>
///   </Zeid>
/// A missing file is a device without accounts and clients.
struct ZeidStore
{
    std::vector<Client> clients;
    std::vector<Account> accounts;

    const Client* FindClient(const std::string& id, bool production) const;
    const Account* FindAccount(const std::string& userId) const;
    const Account* DefaultAccount() const;
};

std::string DataFolder();

/// Reads the data file; false when it exists but cannot be read or breaks the format.
bool ReadStore(ZeidStore& store);

/// Appends one line to Zeid.log when the data folder exists; never holds a secret.
void Journal(const std::string& line);

std::string Sha256Hex(const std::string& text);

} // namespace zeid
