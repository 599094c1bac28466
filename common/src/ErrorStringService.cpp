/*
 * Supplies the plug-in's error texts, which the base service looks up in string table
 * kTessalyErrorStringTableRsrcID of plug-in kTessalyPluginID.
 */
#include "CErrorStringService.h"
#include "ImplementationFactory.h"
#include "TessalyID.h"

/// The plug-in's error texts, from its string table 650.
class ErrorStringService : public CErrorStringService
{
public:
    explicit ErrorStringService(IPMUnknown* boss)
        : CErrorStringService(boss, PluginID(kTessalyPluginID), kTessalyErrorStringTableRsrcID)
    {
    }
    ~ErrorStringService() override = default;
};

CREATE_PMINTERFACE(ErrorStringService, kErrorStringServiceImpl);
