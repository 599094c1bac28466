#pragma once
#include "AttributeBossList.h"
#include "ITextThread.h"
#include "K2Vector.h"
#include "TextIDs.h"
#include "TextRange.h"
#include "WideString.h"

/// A story: UTF-16 text with a character and a paragraph attribute strand. The text is a row of threads
/// (see ITextThread): the threads of the story's tables, in table order and each table's cells in cell
/// order, then the story's own text, which ends with the story's terminating CR. Paragraphs end at CR or
/// at a cell's end marker.
///
/// The editing operations change the story directly; inside a command they are recorded for undo. They
/// refuse (kItemLockedError) while the story is locked, and (kTextRangeError) positions outside the text,
/// ranges that span threads, and changes that would remove a thread's terminator.
class ITextModel : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_ITEXTMODEL);

    /// Characters (UTF-16 units) of the whole story, terminators included.
    virtual int32 TotalLength() const = 0;
    /// Start and span of the story's own text (its final CR included).
    virtual int32 GetPrimaryStoryThreadStart() const = 0;
    virtual int32 GetPrimaryStoryThreadSpan() const = 0;
    /// The unit at an index (0 outside the text).
    virtual UTF16TextChar GetChar(int32 index) const = 0;
    /// Sets out to the units of a range; false (out empty) when the range is not within the text.
    virtual bool16 GetText(int32 start, int32 length, WideString& out) const = 0;
    /// The paragraph that holds an index: its start and its end (one past its CR or end marker).
    virtual bool16 GetParagraph(int32 index, int32* start, int32* end) const = 0;

    /// A strand by class (kCharAttrStrandBoss, kParaAttrStrandBoss) asked for an interface (one
    /// reference); null for another class. The run and text-data views are in TextStrands.h.
    virtual IPMUnknown* QueryStrand(ClassID strandClass, PMIID iid) const = 0;
    /// The thread that holds an index (one reference); null outside the text.
    virtual ITextThread* QueryThreadAt(int32 index) const = 0;

    virtual ErrorCode Insert(int32 position, const WideString& text) = 0;
    virtual ErrorCode Delete(int32 start, int32 length) = 0;
    /// Replaces a range within one thread; the new text takes the attributes of the range's first
    /// character (of the character before an empty range).
    virtual ErrorCode Replace(int32 start, int32 length, const WideString& text) = 0;
    /// Applies attributes over a range of a strand (a paragraph strand widens it to whole paragraphs).
    virtual ErrorCode ApplyAttributes(ClassID strand, int32 start, int32 length, const AttributeBossList& attrs) = 0;
    /// Removes the attributes of the given classes from a range of a strand.
    virtual ErrorCode RemoveAttributes(ClassID strand, int32 start, int32 length,
                                       const K2Vector<ClassID>& attrClasses) = 0;
    /// Removes every attribute from a range of a strand.
    virtual ErrorCode ClearAttributes(ClassID strand, int32 start, int32 length) = 0;

    /// The text an index belongs to: the thread that holds it (the story's own text or a cell's text),
    /// without the thread's terminator. An insertion point at the index outside the text.
    virtual RangeData GetRangeOfIndex(int32 index) const
    {
        ITextThread* thread = QueryThreadAt(index);
        if (!thread)
            return RangeData(index, index);
        const RangeData range(thread->GetTextStart(), thread->GetTextEnd() - 1);
        thread->Release();
        return range;
    }
};
