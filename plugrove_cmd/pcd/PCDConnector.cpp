/*
 * Builds a connector over the library call table. Only a master connector opens sessions, and the
 * destructor closes whichever handles are nonzero. GetName and GetLastModTime derive their results
 * from the flags and the two stores. ReadAppList hands the walk to PCDInitLists.
 */
#include "PCDConnector.h"

#include "PCDInitLists.h"

namespace RoZavirod {

PCDConnector::PCDConnector(bool master, std::int32_t kind) : fAccess(CapsAccess::Library())
{
    fAccess.master = master;
    // Clamping keeps kind in 0..4, the valid range of kKindWords in GetName; for example, kind 7
    // becomes 1.
    fAccess.kind = (kind == 0 || kind == 2 || kind == 3 || kind == 4) ? kind : 1;
    if (!master)
        return;
    // The payload session is tried only after the store session opened; when the store fails, both
    // handles stay 0.
    if (fAccess.pcdOpenSessionNoCreate(&fAccess.store) != 0) {
        fAccess.store = 0;
        return;
    }
    if (fAccess.capsOpenSession(&fAccess.payload) != 0)
        fAccess.payload = 0;
}

PCDConnector::~PCDConnector()
{
    if (fAccess.store)
        fAccess.pcdCloseSession(fAccess.store);
    if (fAccess.payload)
        fAccess.capsCloseSession(fAccess.payload);
}

SoString PCDConnector::GetName() const
{
    if (fAccess.master && fAccess.kind == 1)
        return SoString("PCD");
    static const char* const kKindWords[] = {"payload", "system", "user", "shared", "collection"};
    SoString name(fAccess.master ? "PCD-master-" : "PCD-cache-");
    // A non-master connector of kind 2 is named "PCD-cache-user", and one of kind 1 is named
    // "PCD-cache-system".
    name.Append(kKindWords[fAccess.kind]);
    return name;
}

std::uint32_t PCDConnector::GetLastModTime() const
{
    std::uint32_t caps = 0;
    std::uint32_t pcd = 0;
    if (fAccess.capsGetLastModTime(&caps) != 0)
        caps = 0;
    if (fAccess.pcdGetLastModTime(&pcd) != 0)
        pcd = 0;
    // A failed read counts as 0, so the other time wins; for example, caps failing and pcd at 500
    // gives 500.
    return caps > pcd ? caps : pcd;
}

bool PCDConnector::ReadAppList(SendrelConnectorAppInfoList& apps, SoVector<SoString>& groups)
{
    apps.Clear();
    PCDInitLists walk(apps, groups);
    return walk.Iterate(fAccess);
}

} // namespace RoZavirod
