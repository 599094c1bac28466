#pragma once
#include "PMTypes.h"

/// A four-character script ID: a 32-bit number with the first character in the most significant byte
/// ("LLOG" is 0x4C4C4F47).
class ScriptID
{
public:
    constexpr ScriptID() : fID(0) {}
    constexpr ScriptID(uint32 id) : fID(id) {}
    constexpr uint32 Get() const { return fID; }
    friend constexpr bool operator==(ScriptID a, ScriptID b) { return a.fID == b.fID; }
    friend constexpr bool operator!=(ScriptID a, ScriptID b) { return a.fID != b.fID; }
    friend constexpr bool operator<(ScriptID a, ScriptID b) { return a.fID < b.fID; }

private:
    uint32 fID;
};

/// The script ID of four characters.
constexpr ScriptID MakeScriptID(const char (&text)[5])
{
    return ScriptID((uint32(uint8(text[0])) << 24) | (uint32(uint8(text[1])) << 16) |
                    (uint32(uint8(text[2])) << 8) | uint32(uint8(text[3])));
}

/// The application object's type.
constexpr ScriptID kApplicationObjectScriptElement = MakeScriptID("capp");

/// The script types of the objects of libraries and tables (page items: PageItemScript.h).
constexpr ScriptID kTableCellsObjectScriptElement = MakeScriptID("ccel");
constexpr ScriptID kLibraryObjectScriptElement = MakeScriptID("clib");
constexpr ScriptID kLibraryItemObjectScriptElement = MakeScriptID("clit");
