/*
 * Hooks into PCDIterator's walk to fill an application list and a group list. Begin resets both
 * lists and the code table. It then scans the store's kind-1 domains whose names start with '{'
 * for a configuration path and numbered installer codes. AddApplication completes each record and
 * drops records with neither a path nor a redirect. End resolves redirects. fCodes owns its
 * UPayloadJoin entries, which are deleted by Begin and by the destructor.
 */
#include "PCDInitLists.h"

#include "SendrelSpecifier.h"

using RoZavirod::CapsAccess;
using RoZavirod::SendrelConnectorAppInfo;
using RoZavirod::SendrelConnectorAppInfoList;
using RoZavirod::SoString;
using RoZavirod::SoVector;

namespace {

const char* const kConfigPathKey = "QuarmConfigPath";
const char* const kCodeKey = "SendrelCode";

} // namespace

PCDInitLists::PCDInitLists(SendrelConnectorAppInfoList& apps, SoVector<SoString>& groups)
    : fApps(apps), fGroups(groups)
{
}

PCDInitLists::~PCDInitLists()
{
    fCodes.DeleteAll();
}

void PCDInitLists::Begin(const CapsAccess& access)
{
    fApps.Clear();
    fGroups.DeleteAll();
    fCodes.DeleteAll();
    fFirstOfCode.clear();
    const char** domains = nullptr;
    // Domains of kind 1 are listed whatever the connector's kind. When the listing fails the code
    // table stays empty, so no path can be derived from it.
    if (access.StoreDomains(1, &domains) != 0)
        return;
    for (std::size_t i = 0; domains && domains[i]; ++i) {
        const char* domain = domains[i];
        if (domain[0] != '{')
            continue;
        SoString configPath;
        // The store is tried first and the payload store second. A domain is skipped when neither
        // gives a non-empty path.
        if (access.StoreValue(domain, kConfigPathKey, configPath) != 0 || configPath.IsEmpty())
            if (access.PayloadValue(domain, kConfigPathKey, configPath) != 0 || configPath.IsEmpty())
                continue;
        // The keys tried are SendrelCode, then SendrelCode with 1, 2 and so on appended. The loop
        // stops at the first key the store cannot read; an empty code is skipped but the loop goes
        // on.
        for (unsigned long n = 0;; ++n) {
            SoString key(kCodeKey);
            if (n > 0)
                key.AppendNumber(n);
            SoString code;
            if (access.StoreValue(domain, key.CStr(), code) != 0)
                break;
            if (!code.IsEmpty()) {
                fCodes.Append(new UPayloadJoin(code.Lower(), configPath));
                const SoString& lower = fCodes.Get(fCodes.Count() - 1)->code;
                // emplace keeps an existing key, so the map holds the index of the first entry of
                // each lowercased code. Later duplicates stay in fCodes but are never looked up.
                fFirstOfCode.emplace(std::string(lower.CStr(), lower.Length()), fCodes.Count() - 1);
            }
        }
    }
}

void PCDInitLists::End()
{
    fApps.ResolveRedirects();
}

bool PCDInitLists::OnReadError(const SoString&, const SoString&)
{
    // The false result passes back through ReadKey, whose value Iterate ignores. Domains after the
    // error still add records to the emptied list.
    fApps.Clear();
    return false;
}

bool PCDInitLists::AddApplication(const SendrelConnectorAppInfo& record)
{
    auto* app = new SendrelConnectorAppInfo(record);
    if (app->windowClassName.IsEmpty())
        app->windowClassName = Sendrel::Specifier(app->specifier.CStr()).Family();
    if (app->path.IsEmpty()) {
        // The code is the registry prefix plus the lowercased specifier; specifier "abc" looks up
        // "/korvane/sendrel/abc".
        SoString code(kRegistryPrefix);
        code.Append(app->specifier.Lower());
        const auto first = fFirstOfCode.find(std::string(code.CStr(), code.Length()));
        if (first != fFirstOfCode.end())
            app->path = ExecutablePathFromConfig(*app, fCodes.Get(first->second)->configPath);
    }
    // The record is deleted here because it only passes to fApps through AddApp.
    if (app->path.IsEmpty() && app->redirectTo.IsEmpty()) {
        delete app;
        return false;
    }
    return fApps.AddApp(app);
}

void PCDInitLists::AddGroup(const SoString& group)
{
    fGroups.Append(new SoString(group));
}

SoString PCDInitLists::ExecutablePathFromConfig(const SendrelConnectorAppInfo& record, const SoString& configPath)
{
    if (record.executableBasename.IsEmpty() || configPath.IsEmpty())
        return {};
    SoString folder(configPath);
    // The two cuts apply only when the path holds a "." anywhere. For example,
    // "/opt/app/conf/app.cfg" becomes "/opt/app", and a base name "tool" gives
    // "/opt/app/tool.exe".
    if (folder.Find(".") != SoString::npos) {
        for (int cut = 0; cut < 2; ++cut) {
            const std::size_t slash = folder.FindLast('/');
            if (slash == SoString::npos) {
                // A path with fewer than two slashes leaves no folder, so the result is empty.
                folder = "";
                break;
            }
            folder.Truncate(slash);
        }
    }
    if (folder.IsEmpty())
        return {};
    SoString path(folder);
    path.Append("/");
    path.Append(record.executableBasename);
    if (!record.executableExtension.IsEmpty()) {
        path.Append(".");
        path.Append(record.executableExtension);
    } else {
        path.Append(record.isShellTool ? ".bat" : ".exe");
    }
    return path;
}
