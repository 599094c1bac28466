#pragma once
#include <string>

namespace plugrove {

/// A version is one to four dot-separated numbers of at most nine digits each ("1", "2.0.13").
bool IsValidVersion(const std::string& version);
/// Compares two valid versions number by number, missing numbers counting as 0: <0, 0 or >0.
int CompareVersions(const std::string& a, const std::string& b);

} // namespace plugrove
