#pragma once
#include "AttributeBossList.h"
#include "UID.h"

class ITextModel;

/// The text-model commands the engine issues on a target story: each is made through the story's
/// ITextModelCmds, processed and released; one that cannot be made is skipped. Results are not examined
/// (a failing command leaves the host's global error code set, as for every command).
namespace TextCommands {

/// Gives a range of a strand a style: (start, length, style, strand, clear conflicting, clear all, keep
/// character styles), as ITextModelCmds::ApplyStyleCmd.
void ApplyStyle(ITextModel* model, int32 start, int32 length, UID style, ClassID strand, bool16 clearConflicting,
                bool16 clearAll, bool16 keepCharStyles);
/// Adds copies of the list's attributes to a range of a strand.
void ApplyOverrides(ITextModel* model, int32 start, int32 length, const AttributeBossList& list, ClassID strand);
/// Removes the list's classes from a range of a strand.
void ClearOverrides(ITextModel* model, int32 start, int32 length, const AttributeBossList& list, ClassID strand);

} // namespace TextCommands
