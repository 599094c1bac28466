/*
 * Keeps a story's text-data strand and its total length, both read once at construction; Read
 * gathers a clipped range chunk by chunk.
 */
#include "StoryText.h"

#include "ITextModel.h"

#include <algorithm>

StoryText::StoryText(const ITextModel* model)
    : fData(model ? static_cast<ITextDataStrand*>(
                        model->QueryStrand(ClassID(kTextDataStrandBoss), PMIID(IID_ITEXTDATASTRAND)))
                  : nullptr),
      fTotal(model ? model->TotalLength() : 0)
{
}

std::u16string StoryText::Read(int32 start, int32 length) const
{
    const int32 from = std::max(0, start);
    // For example, start -3, length 10 and total 5 give from 0 and to min(5, 7) = 5.
    const int32 to = std::min(fTotal, start + std::max(0, length));
    WideString units;
    for (int32 at = from; fData && at < to;) {
        const int32 n = fData->AppendChunk(at, to - at, units);
        // A chunk of no units ends the loop, since at would never advance.
        if (n <= 0)
            break;
        at += n;
    }
    return units.UTF16();
}
