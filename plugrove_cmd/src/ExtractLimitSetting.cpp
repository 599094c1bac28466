/*
 * Reads the extracted-bytes limit from the environment and accepts it only as digits alone,
 * nonzero and within 64 bits; unset or empty counts as valid.
 */
#include "ExtractLimitSetting.h"

#include <cstdint>
#include <cstdlib>

bool ExtractLimitSettingValid()
{
    const char* text = std::getenv("PLUGROVE_MAX_EXTRACTED_BYTES");
    if (!text || !*text)
        return true;
    std::uint64_t value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        const std::uint64_t digit = static_cast<std::uint64_t>(*c - '0');
        // Rejects the value before value * 10 + digit could pass UINT64_MAX.
        if (value > (UINT64_MAX - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return value != 0;
}
