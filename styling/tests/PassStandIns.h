#pragma once
#include "UIDRef.h"

#include <string>

/// What the tests put in place of the plug-ins around the engine:
/// - the testkit's text type (interface 0x49509) on text-frame content items and image items, "Undefined"
///   until set;
/// - a pass-command factory on text-frame content items and image items, whose command lays the paragraph
///   style of the source text's first paragraph over the whole target text when its codes hold the
///   paragraph-styles code; with the whole-item flag it finds the source's first text frame itself.
namespace PassStandIns {

enum : uint32 {
    kTestPassCmdBoss = 0x7E360,
    kTestPassCmdImpl = 0x7E360,
    kTestPassFactoryImpl = 0x7E361,
};

/// Registers the stand-ins (after the host started and the plug-in was loaded).
void Define();
/// Gives an item (or a text frame's content item) a text type, outside any command.
void SetTextType(const UIDRef& item, const std::string& name);

} // namespace PassStandIns
