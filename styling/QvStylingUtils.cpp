#include "IQvStylingUtils.h"

#include "AttributeCodes.h"
#include "CPMUnknown.h"
#include "ImplementationFactory.h"

/// The engine's utilities: the attribute codes it fixes.
class QvStylingUtils : public CPMUnknown<IQvStylingUtils>
{
public:
    explicit QvStylingUtils(IPMUnknown* boss) : CPMUnknown<IQvStylingUtils>(boss) {}

    K2Vector<int32> GetDefaultAttributeCodes() override { return AttributeCodes::GetDefaultAttributeCodes(); }
    bool16 ContainsAttributeCode(const K2Vector<int32>& codes, const int32& code) override
    {
        return AttributeCodes::ContainsAttributeCode(codes, code);
    }
};

CREATE_PMINTERFACE(QvStylingUtils, kQvStylingUtilsImpl);
