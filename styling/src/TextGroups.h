#pragma once
#include "StyleCodeSelection.h"

/// Which text groups a code selection passes, each tested once with the engine's ContainsAttributeCode.
struct TextGroups
{
    explicit TextGroups(const StyleCodeSelection& codes);

    bool paragraphStyles;
    bool characterStyles;
    bool paragraphSettings;
    bool characterSettings;
};
