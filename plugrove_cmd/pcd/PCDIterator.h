#pragma once
#include "CapsAccess.h"
#include "SendrelConnectorAppInfo.h"

/// The walk over the application registry: every domain below "/korvane/sendrel/" becomes one
/// application record, read key by key; the groups domain names application groups.
class PCDIterator : public RoZavirod::SoHeap
{
public:
    static const char* const kRegistryPrefix; ///< "/korvane/sendrel/"
    static const char* const kGroupKey;       ///< "Group"
    static const char* const kGroupsPrefix;   ///< "/korvane/sendrel/groups/"
    /// The maker's web domain, which "ExecutableBasename" addresses must lie below.
    static const char* const kMakerWebDomain;

    ~PCDIterator() override;

    virtual void Begin(const RoZavirod::CapsAccess& access);
    virtual void End();
    virtual bool BeginDomain(const RoZavirod::SoString& domain);
    /// Completes the record of an application domain and hands it to AddApplication.
    virtual void EndDomain(const RoZavirod::SoString& domain, RoZavirod::SendrelConnectorAppInfo& record);
    /// Stores the value of a known key in the record; a group key of the groups domain goes to AddGroup.
    virtual bool ReadKey(const RoZavirod::CapsAccess& access, const RoZavirod::SoString& domain,
                         const RoZavirod::SoString& key, RoZavirod::SendrelConnectorAppInfo& record);
    virtual bool OnReadError(const RoZavirod::SoString& domain, const RoZavirod::SoString& key);
    virtual bool AddApplication(const RoZavirod::SendrelConnectorAppInfo& record) = 0;
    virtual void AddGroup(const RoZavirod::SoString& group) = 0;

    /// Walks every domain of the route; false when the domains (other than "none": status 8) or the keys
    /// of a domain cannot be listed.
    bool Iterate(const RoZavirod::CapsAccess& access);

    /// The text when it is an "https://" address whose host (up to the first "/", "?", "#" or "\") lies
    /// below the maker's web domain and holds no "@"; otherwise empty.
    static RoZavirod::SoString DomainUrlOrEmpty(const RoZavirod::SoString& text);
};
