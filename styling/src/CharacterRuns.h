#pragma once
#include "IQvStylingCoreUtils.h"
#include "TextGroups.h"

/// Laying a paragraph record's character runs over a target paragraph, and the clearing that comes before.
namespace CharacterRuns {

/// Applies the record's runs to the target paragraph [ps, ps + pl): the forward runs from its start, each
/// found again from its description (to the paragraph's end, a count of characters, or through the n-th
/// delimiter), then the backward runs from its end. The character styles and the character settings are
/// passed only when the groups hold them; the positions are walked either way. A delimiter that the target
/// lacks ends that pass. Every range applied stays within the paragraph.
void Apply(const TextGroups& groups, const ParaInfo& record, ITextModel* target, int32 ps, int32 pl);

/// Gives [start, start + length) the document's default character style and clears each run's overrides
/// there, except the attributes that clearing keeps.
void ResetCharacterStyling(ITextModel* target, int32 start, int32 length);

/// Removes from the list every attribute whose IAttrReport says it is sharable (kept when cleared), so that
/// clearing the rest leaves those on the text.
void RemoveKeptAttributes(AttributeBossList& list);

} // namespace CharacterRuns
