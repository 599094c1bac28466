#pragma once
#include "CapsAccess.h"
#include "SendrelConnectorAppInfoList.h"
#include "SoVector.h"

#include <cstdint>

namespace RoZavirod {

/// A connection to the product-configuration store through korvane_caps. A master connector opens a
/// store session and, when that succeeds, a payload session; both are closed with the connector.
class PCDConnector : public SoHeap
{
public:
    /// Kinds 0, 2, 3 and 4 are kept; any other kind becomes 1.
    PCDConnector(bool master, std::int32_t kind);
    ~PCDConnector() override;
    PCDConnector(const PCDConnector&) = delete;
    PCDConnector& operator=(const PCDConnector&) = delete;

    /// "PCD" for a master connector of kind 1; otherwise "PCD-" with its role and kind words.
    virtual SoString GetName() const;
    /// The later of the store's and the payload store's modification times (a failure counts as 0).
    virtual std::uint32_t GetLastModTime() const;
    /// Fills both lists from the application registry; false when the registry cannot be walked.
    virtual bool ReadAppList(SendrelConnectorAppInfoList& apps, SoVector<SoString>& groups);

    const CapsAccess& Access() const { return fAccess; }

private:
    CapsAccess fAccess;
};

} // namespace RoZavirod
