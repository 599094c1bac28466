#pragma once
#include "PCDConnector.h"

#include <cstdint>

/// Reads the application registry through the connector and gives the path of the first record whose
/// specifier is exactly the text: 0 when found, -1 when the registry cannot be read or holds no such record.
std::int32_t FindApplication(RoZavirod::PCDConnector& connector, const char* specifier, RoZavirod::SoString& path);
