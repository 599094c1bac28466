/*
 * Looks up an application path by exact specifier match over the connector's registry list: 0 on
 * the first match, -1 otherwise.
 */
#include "FindApplication.h"

std::int32_t FindApplication(RoZavirod::PCDConnector& connector, const char* specifier, RoZavirod::SoString& path)
{
    RoZavirod::SendrelConnectorAppInfoList apps;
    RoZavirod::SoVector<RoZavirod::SoString> groups;
    std::int32_t result = -1;
    if (connector.ReadAppList(apps, groups)) {
        for (std::size_t i = 0; i < apps.Count(); ++i) {
            if (apps.Get(i)->specifier == specifier) {
                path = apps.Get(i)->path;
                result = 0;
                break;
            }
        }
    }
    // The walk appends heap strings to groups. They are deleted on every path, found or not.
    groups.DeleteAll();
    return result;
}
