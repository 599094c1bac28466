#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace ulmo {

/// Lines written at the top of a log and again after each rotation.
struct LogHeader
{
    std::u16string title;
    /// Ordered by key in UTF-16 code units; each entry is written as key immediately followed by value.
    std::map<std::u16string, std::u16string> entries;
    std::u16string footer;
    /// Set: WriteHeader merges this header into the target's stored one.
    std::uint8_t store = 0;
};

} // namespace ulmo
