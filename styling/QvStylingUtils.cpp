/*
 * Implements the styling engine's utilities interface by forwarding each call unchanged to free
 * functions. The code list and membership test go to AttributeCodes, and effect gathering and
 * geometry matching go to ObjectStyleGathering. The class holds no state, so every result, error
 * and edge case comes from those functions. CREATE_PMINTERFACE registers it under
 * kQvStylingUtilsImpl.
 */
#include "IQvStylingUtils.h"

#include "AttributeCodes.h"
#include "CPMUnknown.h"
#include "ImplementationFactory.h"
#include "ObjectStyleGathering.h"

/// The engine's utilities: the attribute codes it fixes.
class QvStylingUtils : public CPMUnknown<IQvStylingUtils>
{
public:
    explicit QvStylingUtils(IPMUnknown* boss) : CPMUnknown<IQvStylingUtils>(boss) {}

    // Returned by value, so each caller gets a list of its own to change.
    K2Vector<int32> GetDefaultAttributeCodes() override { return AttributeCodes::GetDefaultAttributeCodes(); }
    bool16 ContainsAttributeCode(const K2Vector<int32>& codes, const int32& code) override
    {
        return AttributeCodes::ContainsAttributeCode(codes, code);
    }
    int32 GatherObjectStyleAttributes(const IGraphicStyleLookup* lookup, const GraphicStyleDescriptor* style,
                                      int32 group, int32 placeMask, const UIDList& targets) override
    {
        // Arguments pass through as given; a group above 9 or an empty place mask is left to the
        // callee.
        return ObjectStyleGathering::GatherObjectStyleAttributes(lookup, style, group, placeMask, targets);
    }
    ErrorCode MatchTargetGeometry(const UIDRef& source, const UIDList& targets, bool16 transform, bool16 size) override
    {
        return ObjectStyleGathering::MatchTargetGeometry(source, targets, transform, size);
    }
};

CREATE_PMINTERFACE(QvStylingUtils, kQvStylingUtilsImpl);
