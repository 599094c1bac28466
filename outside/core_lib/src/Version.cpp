/*
 * Checks and orders dotted numeric versions. CompareVersions parses both strings into numbers with
 * strtol, pads the shorter list with zeros and compares part by part. So "1.2" equals "1.2.0", and
 * "1.10" is greater than "1.9".
 */
#include "Version.h"

#include <cstdlib>
#include <vector>

namespace plugrove {
namespace {

std::vector<long> Numbers(const std::string& version)
{
    std::vector<long> numbers;
    size_t start = 0;
    // "<=" lets the part after the last dot be read. For "1.2", the parts start at 0 and 2, and
    // then start becomes 4, which ends the loop; an empty string gives the single number 0.
    while (start <= version.size()) {
        size_t dot = version.find('.', start);
        if (dot == std::string::npos)
            dot = version.size();
        numbers.push_back(std::strtol(version.substr(start, dot - start).c_str(), nullptr, 10));
        start = dot + 1;
    }
    return numbers;
}

} // namespace

bool IsValidVersion(const std::string& version)
{
    int parts = 1;
    size_t digits = 0;
    for (char c : version) {
        if (c == '.') {
            // No digits since the last dot rejects a leading or doubled dot, and a fourth dot
            // makes a fifth part.
            if (digits == 0 || ++parts > 4)
                return false;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            // At most nine digits keep every part below 10^9, which fits in a long even when long
            // is 32 bits.
            if (++digits > 9)
                return false;
        } else {
            return false;
        }
    }
    // Rejects the empty string and a trailing dot.
    return digits > 0;
}

int CompareVersions(const std::string& a, const std::string& b)
{
    std::vector<long> x = Numbers(a), y = Numbers(b);
    const size_t n = x.size() > y.size() ? x.size() : y.size();
    x.resize(n, 0);
    y.resize(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

} // namespace plugrove
