#pragma once
#include "UIDList.h"

#include <vector>

class GraphicStyleDescriptor;
class IGraphicStyleLookup;

/// Effect gathering and geometry matching of the styling engine's utilities (the graphic-frame pass's
/// effects, shape and size).
namespace ObjectStyleGathering {

/// The transparency attribute IDs of an effect group (0 to 9), in the order they are gathered; empty for
/// another group.
const std::vector<int32>& GroupAttributeIDs(int32 group);

int32 GatherObjectStyleAttributes(const IGraphicStyleLookup* lookup, const GraphicStyleDescriptor* style,
                                  int32 group, int32 placeMask, const UIDList& targets);
ErrorCode MatchTargetGeometry(const UIDRef& source, const UIDList& targets, bool16 transform, bool16 size);

} // namespace ObjectStyleGathering
