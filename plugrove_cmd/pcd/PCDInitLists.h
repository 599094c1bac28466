#pragma once
#include "PCDIterator.h"
#include "SendrelConnectorAppInfoList.h"
#include "SoVector.h"
#include "UPayloadJoin.h"

#include <string>
#include <unordered_map>

/// The walk that fills an application list and a group list. Before the walk it gathers the installer
/// code entries of the store, from which a record without a path gets one; after it, redirections are
/// resolved.
class PCDInitLists : public PCDIterator
{
public:
    PCDInitLists(RoZavirod::SendrelConnectorAppInfoList& apps, RoZavirod::SoVector<RoZavirod::SoString>& groups);
    ~PCDInitLists() override;

    void Begin(const RoZavirod::CapsAccess& access) override;
    void End() override;
    /// A value that cannot be read empties the application list; the walk goes on.
    bool OnReadError(const RoZavirod::SoString& domain, const RoZavirod::SoString& key) override;
    bool AddApplication(const RoZavirod::SendrelConnectorAppInfo& record) override;
    void AddGroup(const RoZavirod::SoString& group) override;

    /// The executable beside an installation's configuration: the configuration path without its file
    /// name and one folder (when it holds a "."), "/", the base name and "." with the executable
    /// extension (else "bat" for a shell tool, else "exe"). Empty without a base name or a path.
    static RoZavirod::SoString ExecutablePathFromConfig(const RoZavirod::SendrelConnectorAppInfo& record,
                                                        const RoZavirod::SoString& configPath);

    /// The installer code entries gathered by Begin.
    const RoZavirod::SoVector<UPayloadJoin>& Codes() const { return fCodes; }

private:
    RoZavirod::SendrelConnectorAppInfoList& fApps;
    RoZavirod::SoVector<RoZavirod::SoString>& fGroups;
    RoZavirod::SoVector<UPayloadJoin> fCodes;
    /// The position of the first entry of each code, so that a record finds its entry at once.
    std::unordered_map<std::string, std::size_t> fFirstOfCode;
};
