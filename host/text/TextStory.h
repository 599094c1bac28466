#pragma once
#include "CPMUnknown.h"
#include "ITextModel.h"
#include "KeptState.h"
#include "SharedChunks.h"
#include "UIDRef.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class IPMStream;

/// One attribute run of a strand: its length, its style (kInvalidUID: the strand's root style) and its
/// attributes (the overrides local to the run), with a signature of both by which equal neighbours are
/// found.
struct TextRun
{
    int32 length = 0;
    AttributeBossList attrs;
    UID style;
    std::vector<uint8> signature;
};

/// The weight of a run in a story's run list: its length.
struct TextRunLength
{
    int32 operator()(const TextRun& run) const { return run.length; }
};
/// A strand's runs, in shared chunks.
using TextRunList = ChunkedSeq<TextRun, TextRunLength, 64, true>;

/// A piece of a story: text with its character and paragraph runs.
struct TextSlice
{
    std::u16string text;
    std::vector<TextRun> charRuns;
    std::vector<TextRun> paraRuns;
};

/// The host's story (ITextModel on kTextStoryBoss, persistent). Tables reach it through this class to
/// keep the threads of their cells. Text, runs and threads lie in shared chunks, so that undo keeps the
/// story's state by sharing them (IKeptState) and an edit copies only the chunks it changes.
class PUBLIC_DECL TextStory : public CPMUnknown<ITextModel>, public IKeptState
{
public:
    explicit TextStory(IPMUnknown* boss);

    int32 TotalLength() const override { return static_cast<int32>(fText.size()); }
    int32 GetPrimaryStoryThreadStart() const override;
    int32 GetPrimaryStoryThreadSpan() const override;
    UTF16TextChar GetChar(int32 index) const override;
    bool16 GetText(int32 start, int32 length, WideString& out) const override;
    bool16 GetParagraph(int32 index, int32* start, int32* end) const override;
    IPMUnknown* QueryStrand(ClassID strandClass, PMIID iid) const override;
    ITextThread* QueryThreadAt(int32 index) const override;
    ErrorCode Insert(int32 position, const WideString& text) override;
    ErrorCode Delete(int32 start, int32 length) override;
    ErrorCode Replace(int32 start, int32 length, const WideString& text) override;
    ErrorCode ApplyAttributes(ClassID strand, int32 start, int32 length, const AttributeBossList& attrs) override;
    ErrorCode RemoveAttributes(ClassID strand, int32 start, int32 length,
                               const K2Vector<ClassID>& attrClasses) override;
    ErrorCode ClearAttributes(ClassID strand, int32 start, int32 length) override;
    /// Gives a range of a strand a style (a paragraph strand widens it to whole paragraphs). The range's
    /// overrides of the given classes go; with clearAll every override goes. kInvalidUID is the root style.
    ErrorCode ApplyStyle(ClassID strand, int32 start, int32 length, UID style, const K2Vector<ClassID>& clearClasses,
                         bool clearAll);

    void ReadWrite(IPMStream* s, ImplementationID prop);
    std::shared_ptr<const void> KeepState() const override;
    void PutState(const std::shared_ptr<const void>& state) override;

    /// The runs of a strand (kCharAttrStrandBoss or kParaAttrStrandBoss; null for another class).
    const TextRunList* Runs(ClassID strand) const;
    /// Index of the run that holds a position and the run's start (-1 outside the text).
    int32 RunAt(ClassID strand, int32 position, int32* runStart) const;

    /// Threads: the story's own thread has owner 0 and key 0.
    struct Thread
    {
        uint32 owner;
        int32 key;
        int32 span;
    };
    struct ThreadSpan
    {
        int32 operator()(const Thread& t) const { return t.span; }
    };
    /// A change copies one chunk: the chunks are small, as a table's story has a thread per cell.
    using ThreadList = ChunkedSeq<Thread, ThreadSpan, 64>;
    /// The thread that holds an index (-1 outside the text) and its start.
    int32 ThreadAt(int32 index, int32* start) const;
    /// A thread's index by owner and key (-1 when absent) and its start.
    int32 FindThread(uint32 owner, int32 key, int32* start) const;
    const ThreadList& Threads() const { return fThreads; }
    /// The tables of the story in text order.
    const std::vector<uint32>& Tables() const { return fTables; }

    /// A copy of a range (clipped to the text).
    TextSlice ExtractSlice(int32 start, int32 length) const;
    /// A thread's content for RebuildOwner: null keeps the existing thread's content (a new thread gets an
    /// end-of-cell marker), otherwise the given content, which must end with a paragraph end.
    struct ThreadContent
    {
        int32 key;
        const TextSlice* content;
    };
    /// Lays out an owner's (a table's) threads anew in the given order; threads not listed go with their
    /// text. A new owner's threads are placed after the other tables'. An empty list removes the owner.
    void RebuildOwner(uint32 owner, const std::vector<ThreadContent>& threads);
    /// Replaces the contents of some of an owner's threads in place, keeping every other thread as it is.
    /// False, with nothing changed, when one of the keys names no thread of the owner.
    bool ReplaceThreadContents(uint32 owner, const std::map<int32, const TextSlice*>& contents);

    /// A new thread object for an owner and key (one reference).
    ITextThread* MakeThreadObject(uint32 owner, int32 key) const;

    static bool IsParagraphEnd(UTF16TextChar c) { return c == kTextChar_CR || c == kTextChar_EndOfCell; }

private:
    /// A change copies one chunk: a step that changes a few characters keeps about a kilobyte of text.
    using Units = ChunkedSeq<char16_t, UnitWeight, 512>;
    struct State;

    TextRunList* MutableRuns(ClassID strand);
    ErrorCode CheckLock(bool text) const;
    /// The runs of a strand and the range an attribute or style edit covers (whole paragraphs on the
    /// paragraph strand); an error when the story is locked, the strand unknown or the range outside.
    ErrorCode EditableRunRange(ClassID strand, int32& start, int32 length, TextRunList*& runs, int32& end);
    bool RangeInOneThread(int32 start, int32 length, bool allowTerminator) const;
    void InsertUnits(int32 position, const std::u16string& units, const TextRun* charRun);
    void EraseUnits(int32 start, int32 length);
    void FixParagraphRunsAround(int32 position);
    void BuildThreadIndex() const;
    std::u16string TextOf(int32 start, int32 length) const;

    Units fText;
    TextRunList fCharRuns;
    TextRunList fParaRuns;
    ThreadList fThreads;
    std::vector<uint32> fTables;

    mutable std::unordered_map<uint64, int32> fThreadIndex;
    mutable bool fThreadIndexValid = false;
};

/// Helpers on run lists.
namespace TextRuns {
PUBLIC_DECL TextRun Make(int32 length, const AttributeBossList& attrs, UID style = kInvalidUID);
/// Sets a run's signature from its style and attributes.
PUBLIC_DECL void Sign(TextRun& run);
/// Merges equal neighbours and drops empty runs.
PUBLIC_DECL void Normalize(std::vector<TextRun>& runs);
/// The same for the runs [from, to) of a list and their neighbours, the rest being so already.
PUBLIC_DECL void Normalize(TextRunList& runs, size_t from, size_t to);
} // namespace TextRuns
