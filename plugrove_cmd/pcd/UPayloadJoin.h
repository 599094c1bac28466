#pragma once
#include "SoString.h"

/// An installer code entry of the store: a registry domain (lower case) and the configuration path of the
/// installation it belongs to.
class UPayloadJoin : public RoZavirod::SoHeap
{
public:
    UPayloadJoin(const RoZavirod::SoString& code, const RoZavirod::SoString& configPath)
        : code(code), configPath(configPath)
    {
    }

    RoZavirod::SoString code;
    RoZavirod::SoString configPath;
};
