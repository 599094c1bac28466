/*
 * The base walk over the application registry. Iterate calls Begin, lists the domains by the
 * access route and reads each domain's keys. For every domain under kRegistryPrefix it resets one
 * shared record and calls BeginDomain. It then calls ReadKey for each key and EndDomain, which
 * hands a record with a specifier to AddApplication. End follows the last domain. Group domains
 * feed AddGroup instead of the record. The base hooks do nothing.
 */
#include "PCDIterator.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

using RoZavirod::CapsAccess;
using RoZavirod::SendrelConnectorAppInfo;
using RoZavirod::SoString;

const char* const PCDIterator::kRegistryPrefix = "/korvane/sendrel/";
const char* const PCDIterator::kGroupKey = "Group";
const char* const PCDIterator::kGroupsPrefix = "/korvane/sendrel/groups/";
const char* const PCDIterator::kMakerWebDomain = "korvane.example";

namespace {

enum class Field
{
    None, Specifier, Path, WindowClassName, DisplayName, BundleIdentifier, Version, AllowMultipleInstances,
    IsShellTool, MessageAuthentication, MessageDigest, SupportsLorvex, ExecutableBasename, ExecutableExtension,
    OmvDictionary, DeveloperInstallPath, RedirectTo
};

// The match is exact and case-sensitive, and both "Specifier" and "ProductCode" fill the
// specifier. Unknown keys give None and are skipped without reading their value.
Field FieldOf(const SoString& key)
{
    static const struct
    {
        const char* key;
        Field field;
    } kKeys[] = {
        {"Specifier", Field::Specifier},
        {"ProductCode", Field::Specifier},
        {"Path", Field::Path},
        {"WindowClassName", Field::WindowClassName},
        {"DisplayName", Field::DisplayName},
        {"BundleIdentifier", Field::BundleIdentifier},
        {"SendrelVersion", Field::Version},
        {"AllowMultipleInstances", Field::AllowMultipleInstances},
        {"IsShellTool", Field::IsShellTool},
        {"MessageAuthentication", Field::MessageAuthentication},
        {"MessageDigest", Field::MessageDigest},
        {"SupportsLorvex", Field::SupportsLorvex},
        {"ExecutableBasename", Field::ExecutableBasename},
        {"ExecutableExtensionWin", Field::ExecutableExtension},
        {"OMVDictionary", Field::OmvDictionary},
        {"DeveloperInstallPath", Field::DeveloperInstallPath},
        {"RedirectTo", Field::RedirectTo},
    };
    for (const auto& k : kKeys)
        if (key == k.key)
            return k.field;
    return Field::None;
}

/// C strtod in the C locale, whatever the process locale is.
double ToDouble(const char* text)
{
    // The C locale is created once, on the first call, so "1.5" parses with its dot even when the
    // process locale uses another decimal mark. strtod is the fallback when newlocale fails.
    static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return cLocale ? ::strtod_l(text, nullptr, cLocale) : std::strtod(text, nullptr);
}

bool IsTrue(const SoString& value)
{
    // Only the exact text "true" counts; "True" or "1" give false.
    return value == "true";
}

} // namespace

PCDIterator::~PCDIterator() = default;

void PCDIterator::Begin(const CapsAccess&)
{
}

void PCDIterator::End()
{
}

bool PCDIterator::BeginDomain(const SoString&)
{
    return true;
}

bool PCDIterator::OnReadError(const SoString&, const SoString&)
{
    return false;
}

bool PCDIterator::Iterate(const CapsAccess& access)
{
    Begin(access);
    const char** domains = nullptr;
    // A nonzero status ends the walk after Begin but without End, and it reports success only for
    // status 8.
    if (const std::int32_t status = access.Domains(&domains))
        return status == 8;
    SendrelConnectorAppInfo record;
    for (std::size_t i = 0; domains && domains[i]; ++i) {
        const SoString domain(domains[i]);
        const char** keys = nullptr;
        // Keys are listed before the prefix check, so a failing domain outside the registry also
        // aborts the walk without End.
        if (access.Keys(domain.CStr(), &keys) != 0)
            return false;
        if (!domain.StartsWith(kRegistryPrefix))
            continue;
        // One record serves every domain; Reset clears the previous domain's values before the
        // keys are read.
        record.Reset();
        BeginDomain(domain);
        for (std::size_t k = 0; keys && keys[k]; ++k)
            ReadKey(access, domain, SoString(keys[k]), record);
        EndDomain(domain, record);
    }
    End();
    return true;
}

bool PCDIterator::ReadKey(const CapsAccess& access, const SoString& domain, const SoString& key,
                          SendrelConnectorAppInfo& record)
{
    if (!domain.StartsWith(kRegistryPrefix))
        return false;
    const std::size_t groupsLength = std::strlen(kGroupsPrefix);
    SoString cut(domain);
    cut.Truncate(groupsLength);
    cut.Append("/");
    SoString value;
    if (cut == kGroupsPrefix) {
        if (!key.StartsWith(kGroupKey))
            return true;
        if (access.Value(domain.CStr(), key.CStr(), value) != 0)
            return OnReadError(domain, key);
        // The first strlen(kGroupsPrefix) characters are dropped and the rest is lowercased;
        // "/korvane/sendrel/groups/Tools" gives "tools".
        if (value.Length() > groupsLength)
            AddGroup(value.Sub(groupsLength).Lower());
        return true;
    }

    const Field field = FieldOf(key);
    if (field == Field::None)
        return true;
    // The value is read only for a known field; a failed read leaves the return to OnReadError,
    // which is false in the base.
    if (access.Value(domain.CStr(), key.CStr(), value) != 0)
        return OnReadError(domain, key);
    switch (field) {
    case Field::Specifier: record.specifier = value.Lower(); break;
    case Field::Path: record.path = value; break;
    case Field::WindowClassName: record.windowClassName = value; break;
    case Field::DisplayName: record.displayName = value; break;
    case Field::BundleIdentifier: record.bundleIdentifier = value; break;
    case Field::Version: record.version = ToDouble(value.CStr()); break;
    case Field::AllowMultipleInstances: record.allowMultipleInstances = IsTrue(value); break;
    case Field::IsShellTool: record.isShellTool = IsTrue(value); break;
    case Field::MessageAuthentication: record.messageAuthentication = IsTrue(value); break;
    case Field::MessageDigest: record.messageDigest = IsTrue(value); break;
    case Field::SupportsLorvex: record.supportsLorvex = IsTrue(value); break;
    case Field::ExecutableBasename:
        record.executableBasename = value;
        // Key order matters here. A URL taken from the base name stands only while no path is set,
        // and a Path key read later overwrites it.
        if (record.path.IsEmpty())
            record.path = DomainUrlOrEmpty(value);
        break;
    case Field::ExecutableExtension: record.executableExtension = value; break;
    case Field::OmvDictionary: record.omvDictionary = value; break;
    case Field::DeveloperInstallPath: record.developerInstallPath = value; break;
    case Field::RedirectTo: record.redirectTo = value; break;
    case Field::None: break;
    }
    return true;
}

void PCDIterator::EndDomain(const SoString& domain, SendrelConnectorAppInfo& record)
{
    SoString withSlash(domain);
    withSlash.Append("/");
    // Group domains, including "/korvane/sendrel/groups" itself, never become applications.
    if (withSlash.StartsWith(kGroupsPrefix))
        return;
    const std::size_t prefixLength = std::strlen(kRegistryPrefix);
    // The fallback needs at least two characters after the prefix and does not lowercase them.
    // "/korvane/sendrel/ab" gives "ab", while "/korvane/sendrel/a" is dropped.
    if (record.specifier.IsEmpty() && domain.Length() >= prefixLength + 2)
        record.specifier = domain.Sub(prefixLength);
    if (!record.specifier.IsEmpty())
        AddApplication(record);
}

SoString PCDIterator::DomainUrlOrEmpty(const SoString& text)
{
    static const char* const kScheme = "https://";
    if (!text.StartsWith(kScheme))
        return {};
    const std::size_t start = std::strlen(kScheme);
    // The host ends at the first "/", "?", "#" or backslash after the scheme.
    const std::size_t end = text.FindAnyOf("/?#\\", start);
    const SoString host = text.Sub(start, end == SoString::npos ? SoString::npos : end - start);
    SoString suffix(".");
    suffix.Append(kMakerWebDomain);
    if (host.Find("@") != SoString::npos || host.Length() <= suffix.Length() || !host.EndsWith(suffix.CStr()))
        return {};
    return text;
}
