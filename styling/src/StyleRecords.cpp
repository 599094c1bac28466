#include "IQvStylingCoreUtils.h"

// The paragraph and character records, compiled into every plug-in that passes text styling.

IQvStylingCoreUtils::CharInfo::~CharInfo() = default;

bool IQvStylingCoreUtils::CharInfo::IsEqual(const CharInfo& other) const
{
    // Cheap fields first: the repeating-block search compares records many times.
    return style == other.style && database == other.database && offset == other.offset &&
           position == other.position && kind == other.kind && delimiterSide == other.delimiterSide &&
           count == other.count && delimiter == other.delimiter && overrides.IsEqual(other.overrides);
}

IQvStylingCoreUtils::ParaInfo::~ParaInfo() = default;

bool IQvStylingCoreUtils::ParaInfo::IsEqual(const ParaInfo& other) const
{
    if (style != other.style || database != other.database || forwardRuns.size() != other.forwardRuns.size() ||
        backwardRuns.size() != other.backwardRuns.size())
        return false;
    for (size_t i = 0; i < forwardRuns.size(); ++i)
        if (!forwardRuns[i].IsEqual(other.forwardRuns[i]))
            return false;
    for (size_t i = 0; i < backwardRuns.size(); ++i)
        if (!backwardRuns[i].IsEqual(other.backwardRuns[i]))
            return false;
    return overrides.IsEqual(other.overrides);
}
