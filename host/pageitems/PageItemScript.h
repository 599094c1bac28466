#pragma once
#include "ScriptID.h"

/// Page items are script objects: each page item (frame, group, multi-column item, image item) carries
/// IScript, so that a script provider handed the object can ask the page item itself for its interfaces,
/// and ::GetUIDRef of the object names the item.

/// A frame (kSplineItemBoss).
constexpr ScriptID kSplineObjectScriptElement = MakeScriptID("spln");
constexpr ScriptID kGroupObjectScriptElement = MakeScriptID("grup");
/// The text frame of a frame (kMultiColumnItemBoss).
constexpr ScriptID kTextFrameObjectScriptElement = MakeScriptID("txtf");
constexpr ScriptID kImageObjectScriptElement = MakeScriptID("imag");
