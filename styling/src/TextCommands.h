#pragma once
#include "AttributeBossList.h"
#include "UID.h"

class ITextModel;

/// The text-model commands the engine issues on a target story: each is made through the story's
/// ITextModelCmds, processed and released; one that cannot be made is skipped. Results are not examined
/// (a failing command leaves the host's global error code set, as for every command).
namespace TextCommands {

/// What giving a range a style does besides (any combination, or 0).
enum StyleFlags : int32 {
    kClearConflicting = 1, ///< clears the overrides of the classes the style sets
    kClearAll = 2,         ///< clears every override
    kKeepCharStyles = 4,   ///< keeps the character styles of the range
};

/// Gives a range of a strand a style with the StyleFlags given, as ITextModelCmds::ApplyStyleCmd.
void ApplyStyle(ITextModel* model, int32 start, int32 length, UID style, ClassID strand, int32 flags);
/// Adds copies of the list's attributes to a range of a strand.
void ApplyOverrides(ITextModel* model, int32 start, int32 length, const AttributeBossList& list, ClassID strand);
/// Removes the list's classes from a range of a strand.
void ClearOverrides(ITextModel* model, int32 start, int32 length, const AttributeBossList& list, ClassID strand);

} // namespace TextCommands
