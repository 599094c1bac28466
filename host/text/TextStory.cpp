/*
 * Keeps a story's text as UTF-16 units alongside three lists laid over the same positions:
 * character-attribute runs, paragraph-attribute runs and threads. Each thread is a span owned by
 * the story itself (owner 0, kept last) or by another owner with a key. The text and attribute
 * edits check the item lock and the range, call PreDirty, then change runs and text through
 * InsertUnits, EraseUnits or ForRunsIn, keeping every list's lengths summed to the text length.
 * Each run carries a signature of its attributes and style, and Normalize merges neighbours whose
 * signatures match. A lazily built index maps owner and key to a thread, and is invalidated
 * whenever threads are replaced. RebuildOwner and ReplaceThreadContents rewrite one owner's
 * threads wholesale, and ReadWrite streams everything, falling back to a one-paragraph story when
 * what it reads does not add up.
 */
#include "TextStory.h"

#include "BossObject.h"
#include "IItemLockData.h"
#include "IPMStream.h"
#include "InterfacePtr.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "TextStrands.h"
#include "TextStyleUtils.h"
#include "TextThread.h"

#include <algorithm>
#include <map>

namespace TextRuns {

// Builds a run and signs it at once, so its signature matches its attributes and style from the
// start; code that later changes attrs or style calls Sign again, as the edit lambdas below do.
TextRun Make(int32 length, const AttributeBossList& attrs, UID style)
{
    TextRun run;
    run.length = length;
    run.attrs = attrs;
    run.style = style;
    Sign(run);
    return run;
}

// The signature is the attribute list's own signature followed by the style's 32-bit value as four
// bytes, lowest first; for a style value 0x00000102 the appended bytes are 02, 01, 00, 00. Runs
// with equal attribute signatures and equal styles therefore compare equal and can be merged.
void Sign(TextRun& run)
{
    run.signature = run.attrs.Signature();
    const uint32 style = run.style.Get();
    for (int shift = 0; shift < 32; shift += 8)
        run.signature.push_back(static_cast<uint8>(style >> shift));
}

// Drops runs of zero or negative length and folds each run into the previous kept one when their
// signatures match, keeping the first run's attributes. For lengths 3, 0, 2 where the first and
// last share a signature, the result is one run of length 5.
void Normalize(std::vector<TextRun>& runs)
{
    std::vector<TextRun> out;
    out.reserve(runs.size());
    for (TextRun& run : runs) {
        if (run.length <= 0)
            continue;
        if (!out.empty() && out.back().signature == run.signature)
            out.back().length += run.length;
        else
            out.push_back(std::move(run));
    }
    runs.swap(out);
}

void Normalize(TextRunList& runs, size_t from, size_t to)
{
    // The window reaches one run before from and includes the run at index to, so runs bordering
    // the edited span on either side can merge with it; from 3 and to 5 give runs 2 to 5.
    const size_t a = from > 0 ? from - 1 : 0;
    const size_t b = std::min(runs.size(), to + 1);
    if (a >= b)
        return;
    std::vector<TextRun> window = runs.Slice(a, b);
    const size_t before = window.size();
    // An already normalized window is left alone, which avoids erasing and reinserting runs in the
    // list.
    bool clean = true;
    for (size_t i = 0; i < window.size() && clean; ++i)
        clean = window[i].length > 0 && (i == 0 || window[i - 1].signature != window[i].signature);
    if (clean)
        return;
    Normalize(window);
    // before is the window's size ahead of Normalize shrinking it, so exactly the old runs are
    // removed and the merged ones put in their place.
    runs.erase(a, a + before);
    runs.insert(a, window.begin(), window.end());
}

} // namespace TextRuns

namespace {

/// Splits the runs so that one begins at the position (0 < position < total); returns the index of the run
/// that begins there (runs.size() at the end).
size_t SplitAt(TextRunList& runs, int32 position)
{
    int64 start = 0;
    const size_t i = runs.Find(position, &start);
    // Past the last run, or already on a run boundary, nothing is split.
    if (i >= runs.size() || start == position)
        return i;
    // position falls inside run i: the run keeps the part before it and a copy with the rest, same
    // signature, is inserted after it. A run starting at 10 with length 6 split at 13 becomes
    // lengths 3 and 3, and the index of the second is returned.
    TextRun tail = runs[i];
    const int32 end = static_cast<int32>(start) + tail.length;
    tail.length = end - position;
    runs.Mutable(i).length = position - static_cast<int32>(start);
    runs.insert(i + 1, tail);
    return i + 1;
}

/// Calls f on every run within [start, end) after splitting at the edges, then merges what became equal.
template <class F>
void ForRunsIn(TextRunList& runs, int32 start, int32 end, F f)
{
    // Splitting at start and then at end keeps first valid, since the second split inserts only
    // after the run holding end, which is at or after first; when start equals end both give the
    // same index and f is not called.
    const size_t first = SplitAt(runs, start);
    const size_t last = SplitAt(runs, end);
    for (size_t i = first; i < last; ++i)
        if (runs[i].length > 0)
            f(runs.Mutable(i));
    // f may have made runs equal to each other or to the neighbours just outside the range, or set
    // lengths to zero; the window normalize merges and drops them.
    TextRuns::Normalize(runs, first, last);
}

// Per run: length, style as a reference, then the attribute list. On reading, runs are rebuilt
// through Make so signatures are computed rather than read; a negative count reads nothing, and a
// bad stream state ends the loop early with fewer runs than counted.
void XferRuns(IPMStream* s, std::vector<TextRun>& runs)
{
    int32 n = static_cast<int32>(runs.size());
    s->XferInt32(n);
    if (s->IsWriting()) {
        for (TextRun& run : runs) {
            s->XferInt32(run.length);
            uint32 style = run.style.Get();
            s->XferReference(style);
            TextStyleUtils::XferAttributeBossList(s, run.attrs);
        }
        return;
    }
    runs.clear();
    for (int32 i = 0; i < n && s->GetStreamState() == IPMStream::kGood; ++i) {
        int32 length = 0;
        uint32 style = 0;
        s->XferInt32(length);
        s->XferReference(style);
        AttributeBossList attrs;
        TextStyleUtils::XferAttributeBossList(s, attrs);
        runs.push_back(TextRuns::Make(length, attrs, UID(style)));
    }
}

// Sum of run lengths, used by ReadWrite to check the runs it read against the text length.
int32 RunsTotal(const std::vector<TextRun>& runs)
{
    int32 total = 0;
    for (const TextRun& r : runs)
        total += r.length;
    return total;
}

} // namespace

// Snapshot of everything the story holds apart from the thread index, which is rebuilt on demand.
struct TextStory::State
{
    Units text;
    TextRunList charRuns;
    TextRunList paraRuns;
    ThreadList threads;
    std::vector<uint32> tables;
};

// A new story holds one paragraph end, with one character run, one paragraph run and the story's
// own thread (owner 0, key 0), each of length 1; ReadWrite falls back to the same shape.
TextStory::TextStory(IPMUnknown* boss) : CPMUnknown<ITextModel>(boss)
{
    fText.push_back(u'\r');
    fCharRuns.push_back(TextRuns::Make(1, AttributeBossList()));
    fParaRuns.push_back(TextRuns::Make(1, AttributeBossList()));
    fThreads.push_back(Thread{0, 0, 1});
}

// The snapshot is handed out as an opaque pointer; PutState is the reader that casts it back.
std::shared_ptr<const void> TextStory::KeepState() const
{
    return std::make_shared<const State>(State{fText, fCharRuns, fParaRuns, fThreads, fTables});
}

void TextStory::PutState(const std::shared_ptr<const void>& kept)
{
    // kept must come from KeepState, since it is cast back to State without any check.
    const State& state = *static_cast<const State*>(kept.get());
    fText = state.text;
    fCharRuns = state.charRuns;
    fParaRuns = state.paraRuns;
    fThreads = state.threads;
    fTables = state.tables;
    // Thread positions may differ from the snapshot's, so the owner and key index is rebuilt on
    // the next lookup.
    fThreadIndexValid = false;
}

void TextStory::BuildThreadIndex() const
{
    if (fThreadIndexValid)
        return;
    // Threads come and go only with their owners' layouts; spans change more often.
    fThreadIndex.clear();
    fThreadIndex.reserve(fThreads.size());
    // The key packs owner into the high 32 bits and key, as unsigned, into the low ones: owner 5
    // and key 2 give 0x0000000500000002. A repeated owner and key ends up mapped to the last such
    // thread.
    for (size_t i = 0; i < fThreads.size(); ++i)
        fThreadIndex[(static_cast<uint64>(fThreads[i].owner) << 32) | static_cast<uint32>(fThreads[i].key)] =
            static_cast<int32>(i);
    fThreadIndexValid = true;
}

std::u16string TextStory::TextOf(int32 start, int32 length) const
{
    const std::vector<char16_t> units = fText.Slice(static_cast<size_t>(start), static_cast<size_t>(start + length));
    return std::u16string(units.begin(), units.end());
}

// Start of the thread with owner 0 and key 0, or 0 when no such thread exists.
int32 TextStory::GetPrimaryStoryThreadStart() const
{
    int32 start = 0;
    FindThread(0, 0, &start);
    return start;
}

// Takes the last thread as the story's own, the order the constructor sets up and ReadWrite checks
// for.
int32 TextStory::GetPrimaryStoryThreadSpan() const
{
    return fThreads.empty() ? 0 : fThreads.back().span;
}

// Out-of-range indexes give 0 instead of failing.
UTF16TextChar TextStory::GetChar(int32 index) const
{
    return index >= 0 && index < TotalLength() ? fText[static_cast<size_t>(index)] : 0;
}

bool16 TextStory::GetText(int32 start, int32 length, WideString& out) const
{
    out.Clear();
    // Comparing length with TotalLength() - start avoids the overflow start + length could give;
    // on failure out stays cleared.
    if (start < 0 || length < 0 || start > TotalLength() || length > TotalLength() - start)
        return kFalse;
    const std::u16string units = TextOf(start, length);
    out.Assign(units.data(), units.data() + units.size());
    return kTrue;
}

// Scans back to just after the previous paragraph end and forward to the next one; end includes
// that terminator. For the text a, b, CR, c, d, CR, index 4 gives start 3 and end 6, and index 2,
// itself a terminator, gives start 0 and end 3. Only a text not ending in a paragraph end lets end
// stop at the text length.
bool16 TextStory::GetParagraph(int32 index, int32* start, int32* end) const
{
    if (index < 0 || index >= TotalLength())
        return kFalse;
    int32 s = index;
    while (s > 0 && !IsParagraphEnd(fText[static_cast<size_t>(s - 1)]))
        --s;
    int32 e = index;
    while (e < TotalLength() && !IsParagraphEnd(fText[static_cast<size_t>(e)]))
        ++e;
    if (start)
        *start = s;
    if (end)
        *end = e < TotalLength() ? e + 1 : e;
    return kTrue;
}

IPMUnknown* TextStory::QueryStrand(ClassID strandClass, PMIID iid) const
{
    // A strand view from TextStrands takes precedence; otherwise the story itself answers for its
    // character and paragraph attribute strands, through the generic strand interface or the
    // strand's specific one.
    if (IPMUnknown* view = TextStrands::QueryStrandView(this, strandClass, iid))
        return view;
    const bool generic = iid == PMIID(IID_IATTRIBUTESTRAND);
    if (strandClass == ClassID(kCharAttrStrandBoss) && (generic || iid == PMIID(IID_ITEXTATTRIBUTES)))
        return QueryInterface(PMIID(IID_IATTRIBUTESTRAND));
    if (strandClass == ClassID(kParaAttrStrandBoss) && (generic || iid == PMIID(IID_IPARAATTRSTRAND)))
        return QueryInterface(PMIID(IID_IPARAATTRSTRAND));
    return nullptr;
}

const TextRunList* TextStory::Runs(ClassID strand) const
{
    if (strand == ClassID(kCharAttrStrandBoss))
        return &fCharRuns;
    if (strand == ClassID(kParaAttrStrandBoss))
        return &fParaRuns;
    return nullptr;
}

TextRunList* TextStory::MutableRuns(ClassID strand)
{
    // Runs points at the story's own non-const members, so the cast only undoes the const of the
    // shared lookup.
    return const_cast<TextRunList*>(Runs(strand));
}

// Index of the strand's run holding position, with its start through runStart; -1 for an unknown
// strand or a position outside the text.
int32 TextStory::RunAt(ClassID strand, int32 position, int32* runStart) const
{
    const TextRunList* runs = Runs(strand);
    if (position < 0 || position >= TotalLength() || !runs)
        return -1;
    int64 start = 0;
    const size_t index = runs->Find(position, &start);
    if (index >= runs->size())
        return -1;
    if (runStart)
        *runStart = static_cast<int32>(start);
    return static_cast<int32>(index);
}

int32 TextStory::ThreadAt(int32 index, int32* start) const
{
    if (index < 0 || index >= TotalLength())
        return -1;
    int64 at = 0;
    const size_t thread = fThreads.Find(index, &at);
    if (thread >= fThreads.size())
        return -1;
    if (start)
        *start = static_cast<int32>(at);
    return static_cast<int32>(thread);
}

// Looks a thread up by owner and key through the lazily built index; its start comes from the
// spans of the threads before it.
int32 TextStory::FindThread(uint32 owner, int32 key, int32* start) const
{
    BuildThreadIndex();
    auto it = fThreadIndex.find((static_cast<uint64>(owner) << 32) | static_cast<uint32>(key));
    if (it == fThreadIndex.end())
        return -1;
    if (start)
        *start = static_cast<int32>(fThreads.StartOf(static_cast<size_t>(it->second)));
    return it->second;
}

ITextThread* TextStory::MakeThreadObject(uint32 owner, int32 key) const
{
    // Owner 0 gets a story thread object, any other owner a cell thread object; Init runs only
    // when the created object's implementation is a TextThread.
    const ClassID cls(owner == 0 ? kTextThreadBoss : kCellTextThreadBoss);
    ITextThread* thread = static_cast<ITextThread*>(CreateObject(cls, PMIID(IID_ITEXTTHREAD)));
    if (TextThread* impl = dynamic_cast<TextThread*>(thread))
        impl->Init(::GetUIDRef(this), owner, key);
    return thread;
}

ITextThread* TextStory::QueryThreadAt(int32 index) const
{
    const int32 at = ThreadAt(index, nullptr);
    if (at < 0)
        return nullptr;
    const Thread& thread = fThreads[static_cast<size_t>(at)];
    return MakeThreadObject(thread.owner, thread.key);
}

// text selects the check for text edits, which only the insert lock blocks; attribute edits are
// blocked by either lock. A story without lock data is never reported locked.
ErrorCode TextStory::CheckLock(bool text) const
{
    InterfacePtr<IItemLockData> lock(this, PMIID(IID_IITEMLOCKDATA));
    if (!lock)
        return kSuccess;
    const bool locked = text ? lock->GetInsertLock() : (lock->GetAttributeLock() || lock->GetInsertLock());
    return locked ? ErrorCode(kItemLockedError) : ErrorCode(kSuccess);
}

// Checks that the range stays inside the thread holding start. Unless allowTerminator, the
// thread's last unit is excluded: for a thread at 10 with span 5, start 12 allows lengths up to 2,
// and with allowTerminator up to 3.
bool TextStory::RangeInOneThread(int32 start, int32 length, bool allowTerminator) const
{
    // start must be an existing index so that ThreadAt below finds a thread.
    if (start < 0 || length < 0 || start >= TotalLength() || length > TotalLength() - start)
        return false;
    int32 threadStart = 0;
    const int32 at = ThreadAt(start, &threadStart);
    const int32 lastUsable = threadStart + fThreads[static_cast<size_t>(at)].span - (allowTerminator ? 0 : 1);
    return start + length <= lastUsable;
}

// Grows one character run, the paragraph run holding position, and that position's thread by n, so
// all three stay summed to the text length. With charRun the units get that run's attributes and
// style as a run of their own, merged with equal neighbours; otherwise they join an existing run.
// position must lie inside the text.
void TextStory::InsertUnits(int32 position, const std::u16string& units, const TextRun* charRun)
{
    const int32 n = static_cast<int32>(units.size());
    if (n == 0)
        return;
    int32 threadStart = 0;
    const int32 thread = ThreadAt(position, &threadStart);
    // Characters take the attributes of the character before them in their thread, else of the one after.
    if (charRun) {
        const size_t at = SplitAt(fCharRuns, position);
        fCharRuns.insert(at, TextRuns::Make(n, charRun->attrs, charRun->style));
        TextRuns::Normalize(fCharRuns, at, at + 1);
    } else {
        // For position 7 in a thread starting at 5, the run holding unit 6 grows; at the thread's
        // start the run holding position itself grows, so attributes are not taken across a thread
        // boundary.
        const int32 from = position > threadStart ? position - 1 : position;
        fCharRuns.Mutable(fCharRuns.Find(from)).length += n;
    }
    // The paragraph that holds the position grows.
    fParaRuns.Mutable(fParaRuns.Find(position)).length += n;
    fText.insert(static_cast<size_t>(position), units.begin(), units.end());
    fThreads.Mutable(static_cast<size_t>(thread)).span += n;
}

// Removes a range that must lie in one thread, since only that thread's span shrinks. Runs over
// the range are emptied and dropped by ForRunsIn's normalize before the text goes. If a paragraph
// end was removed, two paragraphs now share paragraph runs, so they are made uniform once
// GetParagraph can see the joined text.
void TextStory::EraseUnits(int32 start, int32 length)
{
    if (length <= 0)
        return;
    int32 threadStart = 0;
    const int32 thread = ThreadAt(start, &threadStart);
    bool joinsParagraphs = false;
    fText.ForEach(static_cast<size_t>(start), static_cast<size_t>(start + length),
                  [&joinsParagraphs](char16_t c) { joinsParagraphs = joinsParagraphs || IsParagraphEnd(c); });
    for (TextRunList* runs : {&fCharRuns, &fParaRuns})
        ForRunsIn(*runs, start, start + length, [](TextRun& run) { run.length = 0; });
    fText.erase(static_cast<size_t>(start), static_cast<size_t>(start + length));
    fThreads.Mutable(static_cast<size_t>(thread)).span -= length;
    if (joinsParagraphs)
        FixParagraphRunsAround(start);
}

// Gives every paragraph run of the paragraph at position the attributes, style and signature of
// the run at its start, so ForRunsIn's normalize collapses them into one. After an erase position
// may equal the text length, hence the clamp to the last unit.
void TextStory::FixParagraphRunsAround(int32 position)
{
    int32 ps = 0, pe = 0;
    if (!GetParagraph(std::min(position, TotalLength() - 1), &ps, &pe))
        return;
    int32 runStart = 0;
    const int32 first = RunAt(ClassID(kParaAttrStrandBoss), ps, &runStart);
    if (first < 0)
        return;
    const TextRun model = fParaRuns[static_cast<size_t>(first)];
    ForRunsIn(fParaRuns, ps, pe, [&](TextRun& run) {
        run.attrs = model.attrs;
        run.style = model.style;
        // Copying the signature along with attributes and style gives what signing again would.
        run.signature = model.signature;
    });
}

// Inserts before an existing unit with the attributes of the unit before it in its thread; the
// position after the last unit is rejected.
ErrorCode TextStory::Insert(int32 position, const WideString& text)
{
    if (ErrorCode lock = CheckLock(true))
        return lock;
    if (position < 0 || position >= TotalLength())
        return kTextRangeError;
    if (text.IsEmpty())
        return kSuccess;
    // PreDirty follows all checks and precedes any change, so a rejected call leaves the story
    // untouched.
    PreDirty();
    InsertUnits(position, text.UTF16(), nullptr);
    return kSuccess;
}

ErrorCode TextStory::Delete(int32 start, int32 length)
{
    if (ErrorCode lock = CheckLock(true))
        return lock;
    // The range must end before its thread's last unit, so Delete cannot remove that unit; a zero
    // length still needs a valid start.
    if (!RangeInOneThread(start, length, false))
        return kTextRangeError;
    if (length == 0)
        return kSuccess;
    PreDirty();
    EraseUnits(start, length);
    return kSuccess;
}

ErrorCode TextStory::Replace(int32 start, int32 length, const WideString& text)
{
    if (ErrorCode lock = CheckLock(true))
        return lock;
    if (!RangeInOneThread(start, length, false))
        return kTextRangeError;
    if (length == 0 && text.IsEmpty())
        return kSuccess;
    PreDirty();
    int32 threadStart = 0;
    ThreadAt(start, &threadStart);
    // New text takes the character attributes of the first replaced unit, or for a pure insertion
    // those of the unit before it unless start is the thread's start. For a thread at 5, replacing
    // [8, 11) uses the run at 8, and inserting at 8 uses the run at 7.
    const int32 from = length > 0 || start == threadStart ? start : start - 1;
    int32 runStart = 0;
    // The run is copied before EraseUnits, which may remove or merge it.
    const TextRun run = fCharRuns[static_cast<size_t>(RunAt(ClassID(kCharAttrStrandBoss), from, &runStart))];
    EraseUnits(start, length);
    InsertUnits(start, text.UTF16(), &run);
    return kSuccess;
}

// Shared checks for attribute edits: the attribute lock, a known strand and a range inside the
// text. start is in and out, end is out; on the paragraph strand both widen to whole paragraphs,
// so for a, b, CR, c, d, CR, start 1 and length 3 become start 0 and end 6. There a zero length
// still covers the paragraph at start; on the character strand it leaves end equal to start.
ErrorCode TextStory::EditableRunRange(ClassID strand, int32& start, int32 length, TextRunList*& runs, int32& end)
{
    if (ErrorCode lock = CheckLock(false))
        return lock;
    runs = MutableRuns(strand);
    if (!runs)
        return kFailure;
    if (start < 0 || length < 0 || start >= TotalLength() || length > TotalLength() - start)
        return kTextRangeError;
    end = start + length;
    if (strand == ClassID(kParaAttrStrandBoss)) {
        GetParagraph(start, &start, nullptr);
        // end - 1 is the last unit in the range, so a range ending just after a paragraph end does
        // not pull in the next paragraph.
        GetParagraph(end > start ? end - 1 : start, nullptr, &end);
    }
    return kSuccess;
}

ErrorCode TextStory::ApplyAttributes(ClassID strand, int32 start, int32 length, const AttributeBossList& attrs)
{
    TextRunList* runs = nullptr;
    int32 end = 0;
    if (ErrorCode error = EditableRunRange(strand, start, length, runs, end))
        return error;
    // Only a zero-length character range stops here; a paragraph range covers at least one unit.
    if (end == start)
        return kSuccess;
    // The story keeps copies of its own.
    AttributeBossList copies;
    // Attributes whose clone fails are left out of the edit.
    for (int32 i = 0; i < attrs.CountBosses(); ++i) {
        InterfacePtr<IPMUnknown> attr(attrs.QueryBossN(i, PMIID(IID_IBOSSOBJECT)));
        InterfacePtr<IPMUnknown> copy(PersistUtils::CloneBoss(attr, PMIID(IID_IBOSSOBJECT)));
        if (copy)
            copies.ApplyAttribute(copy);
    }
    PreDirty();
    // Each run in range merges the copies into its attributes and is signed again, so ForRunsIn's
    // normalize can merge runs that have become alike.
    ForRunsIn(*runs, start, end, [&copies](TextRun& run) {
        run.attrs.ApplyAttributes(copies);
        TextRuns::Sign(run);
    });
    return kSuccess;
}

ErrorCode TextStory::RemoveAttributes(ClassID strand, int32 start, int32 length, const K2Vector<ClassID>& attrClasses)
{
    TextRunList* runs = nullptr;
    int32 end = 0;
    if (ErrorCode error = EditableRunRange(strand, start, length, runs, end))
        return error;
    if (end == start)
        return kSuccess;
    PreDirty();
    // Only runs that lost an override are re-signed; the rest keep their signatures.
    ForRunsIn(*runs, start, end, [&attrClasses](TextRun& run) {
        bool changed = false;
        for (ClassID cls : attrClasses)
            if (run.attrs.ContainsAttribute(cls)) {
                run.attrs.ClearOverride(cls);
                changed = true;
            }
        if (changed)
            TextRuns::Sign(run);
    });
    return kSuccess;
}

ErrorCode TextStory::ApplyStyle(ClassID strand, int32 start, int32 length, UID style,
                                const K2Vector<ClassID>& clearClasses, bool clearAll)
{
    TextRunList* runs = nullptr;
    int32 end = 0;
    if (ErrorCode error = EditableRunRange(strand, start, length, runs, end))
        return error;
    if (end == start)
        return kSuccess;
    PreDirty();
    // Each run in range takes the style, has all overrides or just the listed classes cleared, and
    // is signed again.
    ForRunsIn(*runs, start, end, [&](TextRun& run) {
        run.style = style;
        if (clearAll)
            run.attrs.ClearAllOverrides();
        else
            for (ClassID cls : clearClasses)
                run.attrs.ClearOverride(cls);
        TextRuns::Sign(run);
    });
    return kSuccess;
}

// Removes every attribute class found on the runs of the affected paragraphs, widening by
// paragraph on both strands and listing each class once. An invalid range leaves the list empty
// and lets RemoveAttributes report the error.
ErrorCode TextStory::ClearAttributes(ClassID strand, int32 start, int32 length)
{
    // The classes of the runs the edit can reach (whole paragraphs around the range).
    K2Vector<ClassID> all;
    const TextRunList* runs = Runs(strand);
    if (runs && start >= 0 && length >= 0 && start < TotalLength() && length <= TotalLength() - start) {
        int32 from = start, to = start + length;
        GetParagraph(start, &from, nullptr);
        GetParagraph(to > start ? to - 1 : start, nullptr, &to);
        // Find(to - 1) is the run holding the last unit, so one past its index closes the span.
        runs->ForEach(runs->Find(from), runs->Find(to - 1) + 1, [&all](const TextRun& run) {
            for (int32 i = 0; i < run.attrs.CountBosses(); ++i)
                if (all.Location(run.attrs.GetClassN(i)) < 0)
                    all.push_back(run.attrs.GetClassN(i));
        });
    }
    return RemoveAttributes(strand, start, length, all);
}

// Copies text and both run lists over a range, trimming runs at its edges. start and length are
// clamped into the text rather than rejected, so an out-of-range request gives a shorter or empty
// slice.
TextSlice TextStory::ExtractSlice(int32 start, int32 length) const
{
    TextSlice slice;
    start = std::max(0, std::min(start, TotalLength()));
    length = std::max(0, std::min(length, TotalLength() - start));
    slice.text = TextOf(start, length);
    // For run lengths 4, 5 and 3, start 2 and length 6 give parts of lengths 2 and 4; the loop
    // stops at position 9, past the end at 8.
    auto cut = [&](const TextRunList& runs, std::vector<TextRun>& out) {
        if (length == 0)
            return;
        int64 at = 0;
        for (size_t i = runs.Find(start, &at); i < runs.size() && at < start + length; at += runs[i++].length) {
            const TextRun& run = runs[i];
            const int32 s = std::max(static_cast<int32>(at), start);
            const int32 e = std::min(static_cast<int32>(at) + run.length, start + length);
            if (e > s) {
                TextRun part = run;
                part.length = e - s;
                out.push_back(std::move(part));
            }
        }
    };
    cut(fCharRuns, slice.charRuns);
    cut(fParaRuns, slice.paraRuns);
    return slice;
}

namespace {

using Thread = TextStory::Thread;

/// Where an owner's threads lie among a story's threads (starts: each thread's start in the text): the
/// first of them and one past the last, the text they cover and where new threads go (before the story's
/// own thread for an owner that has none yet).
struct OwnerRegion
{
    size_t firstThread = 0;
    size_t lastThread = 0;
    int32 start = 0;
    int32 end = 0;
    size_t insertAt = 0;
};

// Covers from the owner's first thread to its last; threads must not be empty. An owner without
// threads gets an empty region at the start of the last thread, the story's own, so its new
// threads go just before it.
OwnerRegion FindOwnerRegion(const std::vector<Thread>& threads, const std::vector<int32>& starts, uint32 owner)
{
    OwnerRegion r;
    r.firstThread = threads.size();
    for (size_t i = 0; i < threads.size(); ++i)
        if (threads[i].owner == owner) {
            r.firstThread = std::min(r.firstThread, i);
            r.lastThread = i + 1;
        }
    if (r.firstThread < threads.size()) {
        r.start = starts[r.firstThread];
        r.end = starts[r.lastThread - 1] + threads[r.lastThread - 1].span;
        r.insertAt = r.firstThread;
    } else {
        r.insertAt = threads.size() - 1;
        r.start = r.end = starts[r.insertAt];
    }
    return r;
}

/// The owner's present threads by key, cut out in one pass over the runs (a slice per thread would walk
/// every run of the story once per cell).
std::map<int32, TextSlice> CutOwnerThreads(uint32 owner, const OwnerRegion& region, const std::vector<Thread>& threads,
                                           const std::vector<int32>& starts, const std::u16string& text,
                                           const std::vector<TextRun>& charRuns, const std::vector<TextRun>& paraRuns)
{
    std::map<int32, TextSlice> present;
    if (region.firstThread >= threads.size())
        return present;
    for (size_t i = region.firstThread; i < region.lastThread; ++i)
        if (threads[i].owner == owner)
            present[threads[i].key].text =
                text.substr(static_cast<size_t>(starts[i]), static_cast<size_t>(threads[i].span));
    // The owner's threads come in text order, so ri and runStart only move forward and each run
    // list is walked once. member picks which run list of the slice receives the parts.
    auto cutAll = [&](const std::vector<TextRun>& runs, std::vector<TextRun> TextSlice::*member) {
        size_t ri = 0;
        int32 runStart = 0;
        for (size_t i = region.firstThread; i < region.lastThread; ++i) {
            if (threads[i].owner != owner)
                continue;
            const int32 start = starts[i], end = start + threads[i].span;
            // Skips runs ending at or before this thread's start; runStart stays the start of run
            // ri.
            while (ri < runs.size() && runStart + runs[ri].length <= start)
                runStart += runs[ri++].length;
            std::vector<TextRun>& out = present[threads[i].key].*member;
            int32 at = runStart;
            for (size_t rj = ri; rj < runs.size() && at < end; at += runs[rj++].length) {
                const int32 s = std::max(at, start), e = std::min(at + runs[rj].length, end);
                if (e > s) {
                    TextRun part = runs[rj];
                    part.length = e - s;
                    out.push_back(std::move(part));
                }
            }
        }
    };
    cutAll(charRuns, &TextSlice::charRuns);
    cutAll(paraRuns, &TextSlice::paraRuns);
    return present;
}

/// The owner's new region, thread by thread in the given order: the given content, else the thread's
/// present content (taken from present), else an empty cell. The new threads are added to newThreads.
TextSlice LayOutOwnerThreads(uint32 owner, const std::vector<TextStory::ThreadContent>& threads,
                             std::map<int32, TextSlice>& present, std::vector<Thread>& newThreads)
{
    TextSlice region;
    for (const TextStory::ThreadContent& tc : threads) {
        TextSlice piece;
        // Given content is taken as is; otherwise present content is moved out of present, so a
        // key listed twice gets its old content only the first time and an empty cell after.
        // Present threads missing from the list are not carried over.
        if (tc.content) {
            piece = *tc.content;
        } else {
            auto known = present.find(tc.key);
            if (known != present.end()) {
                piece = std::move(known->second);
                present.erase(known);
            } else {
                // An empty cell is one end-of-cell unit, with one character run and one paragraph
                // run of length 1 and no attributes.
                piece.text = std::u16string(1, kTextChar_EndOfCell);
                piece.charRuns.push_back(TextRuns::Make(1, AttributeBossList()));
                piece.paraRuns.push_back(TextRuns::Make(1, AttributeBossList()));
            }
        }
        // Each span is the length of the text it brought, so spans add up to the region's text.
        newThreads.push_back(Thread{owner, tc.key, static_cast<int32>(piece.text.size())});
        region.text += piece.text;
        for (TextRun& r : piece.charRuns)
            region.charRuns.push_back(std::move(r));
        for (TextRun& r : piece.paraRuns)
            region.paraRuns.push_back(std::move(r));
    }
    return region;
}

/// The runs before regionStart and from regionEnd on, with middle (moved from) between them, normalized.
std::vector<TextRun> SpliceRegionRuns(const std::vector<TextRun>& runs, int32 regionStart, int32 regionEnd,
                                      std::vector<TextRun>& middle)
{
    // Run lengths 4, 6, 5 with region [6, 12) and a middle of one run of 3 give 4, 2, 3, 3 before
    // normalizing: the part before 6, the middle, then the last run from 12 on.
    std::vector<TextRun> out;
    int32 at = 0;
    for (const TextRun& run : runs) {
        const int32 s = std::max(at, 0), e = std::min(at + run.length, regionStart);
        if (e > s) {
            TextRun part = run;
            part.length = e - s;
            out.push_back(std::move(part));
        }
        at += run.length;
    }
    for (TextRun& r : middle)
        out.push_back(std::move(r));
    at = 0;
    for (const TextRun& run : runs) {
        const int32 s = std::max(at, regionEnd), e = at + run.length;
        if (e > s) {
            TextRun part = run;
            part.length = e - s;
            out.push_back(std::move(part));
        }
        at += run.length;
    }
    // Merges the middle's edge runs with equal neighbours and drops empty ones.
    TextRuns::Normalize(out);
    return out;
}

} // namespace

// Replaces the owner's threads with the given list, in its order, each built from given content,
// its current content or an empty cell; an empty list removes the owner's threads and its entry in
// fTables.
void TextStory::RebuildOwner(uint32 owner, const std::vector<ThreadContent>& threads)
{
    PreDirty();
    // A new layout of a table touches the whole region of its threads; it works on plain copies.
    const std::vector<Thread> oldThreads = fThreads.ToVector();
    const std::vector<char16_t> textUnits = fText.ToVector();
    const std::u16string text(textUnits.begin(), textUnits.end());
    const std::vector<TextRun> charRuns = fCharRuns.ToVector();
    const std::vector<TextRun> paraRuns = fParaRuns.ToVector();
    std::vector<int32> threadStarts(oldThreads.size());
    // Each thread's start is the running sum of the spans before it.
    for (size_t i = 0, at = 0; i < oldThreads.size(); at += static_cast<size_t>(oldThreads[i++].span))
        threadStarts[i] = static_cast<int32>(at);

    const OwnerRegion where = FindOwnerRegion(oldThreads, threadStarts, owner);
    std::map<int32, TextSlice> present =
        CutOwnerThreads(owner, where, oldThreads, threadStarts, text, charRuns, paraRuns);
    std::vector<Thread> newThreads;
    TextSlice region = LayOutOwnerThreads(owner, threads, present, newThreads);

    // Splice text, runs and threads.
    const std::u16string joined = text.substr(0, static_cast<size_t>(where.start)) + region.text +
                                  text.substr(static_cast<size_t>(where.end));
    fText.Assign(joined.begin(), joined.end());
    fCharRuns.Assign(SpliceRegionRuns(charRuns, where.start, where.end, region.charRuns));
    fParaRuns.Assign(SpliceRegionRuns(paraRuns, where.start, where.end, region.paraRuns));
    // New thread list: threads before insertAt, the owner's new ones, then the rest minus the
    // owner's old threads.
    std::vector<Thread> all(oldThreads.begin(), oldThreads.begin() + static_cast<std::ptrdiff_t>(where.insertAt));
    all.insert(all.end(), newThreads.begin(), newThreads.end());
    for (size_t i = where.insertAt; i < oldThreads.size(); ++i)
        if (oldThreads[i].owner != owner)
            all.push_back(oldThreads[i]);
    fThreads.Assign(all);
    // Thread positions and count may have changed, so the owner and key index must be rebuilt.
    fThreadIndexValid = false;

    // fTables holds each owner with threads once.
    auto known = std::find(fTables.begin(), fTables.end(), owner);
    if (threads.empty()) {
        if (known != fTables.end())
            fTables.erase(known);
    } else if (known == fTables.end()) {
        fTables.push_back(owner);
    }
}

namespace {

// Replaces the runs over [start, start + length) with the given ones; returns the index of the first
// of them.
size_t SpliceRuns(TextRunList& runs, int32 start, int32 length, const std::vector<TextRun>& with)
{
    // Splitting at both edges lets the erase remove exactly the runs over the range.
    const size_t from = SplitAt(runs, start);
    const size_t to = SplitAt(runs, start + length);
    runs.erase(from, to);
    runs.insert(from, with.begin(), with.end());
    return from;
}

} // namespace

// Swaps the contents of existing threads of one owner, by key. Every key must name an existing
// thread and carry a slice, or false is returned before anything changes. No threads are added or
// removed, so the owner and key index stays valid.
bool TextStory::ReplaceThreadContents(uint32 owner, const std::map<int32, const TextSlice*>& contents)
{
    std::vector<std::pair<int32, size_t>> targets; // (start, thread index)
    for (const auto& c : contents) {
        int32 start = 0;
        const int32 at = FindThread(owner, c.first, &start);
        if (at < 0 || !c.second)
            return false;
        targets.emplace_back(start, static_cast<size_t>(at));
    }
    PreDirty();
    // Later threads first, so that the starts of earlier ones stay valid.
    std::sort(targets.rbegin(), targets.rend());
    for (const auto& t : targets) {
        const int32 span = fThreads[t.second].span;
        const TextSlice& slice = *contents.at(fThreads[t.second].key);
        const size_t chars = SpliceRuns(fCharRuns, t.first, span, slice.charRuns);
        // Normalizing over the inserted runs also reaches one neighbour on each side, merging
        // across the splice.
        TextRuns::Normalize(fCharRuns, chars, chars + slice.charRuns.size());
        const size_t paras = SpliceRuns(fParaRuns, t.first, span, slice.paraRuns);
        TextRuns::Normalize(fParaRuns, paras, paras + slice.paraRuns.size());
        fText.erase(static_cast<size_t>(t.first), static_cast<size_t>(t.first + span));
        fText.insert(static_cast<size_t>(t.first), slice.text.begin(), slice.text.end());
        fThreads.Mutable(t.second).span = static_cast<int32>(slice.text.size());
    }
    return true;
}

// Stream layout: text length, the text as little-endian byte pairs, character runs, paragraph
// runs, thread count with each thread's owner, key and span, then table count and each table
// owner. Text, runs and threads are read into locals and assigned only after the check at the end.
void TextStory::ReadWrite(IPMStream* s, ImplementationID)
{
    int32 n = TotalLength();
    s->XferInt32(n);
    std::u16string text;
    if (s->IsReading()) {
        // A negative or too large length reads as 0, as does a short byte read; either leads to
        // the fallback below.
        if (n < 0 || n > (1 << 26))
            n = 0;
        std::vector<uint8> bytes(static_cast<size_t>(n) * 2);
        if (n && s->XferByte(bytes.data(), static_cast<uint32>(bytes.size())) != bytes.size())
            n = 0;
        text.resize(static_cast<size_t>(n));
        for (int32 i = 0; i < n; ++i)
            text[static_cast<size_t>(i)] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    } else {
        // Little-endian units, like the stream's typed transfers.
        const std::vector<char16_t> units = fText.ToVector();
        std::vector<uint8> bytes(units.size() * 2);
        for (size_t i = 0; i < units.size(); ++i) {
            bytes[2 * i] = static_cast<uint8>(units[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8>(units[i] >> 8);
        }
        if (!bytes.empty())
            s->XferByte(bytes.data(), static_cast<uint32>(bytes.size()));
    }
    std::vector<TextRun> charRuns = s->IsReading() ? std::vector<TextRun>() : fCharRuns.ToVector();
    std::vector<TextRun> paraRuns = s->IsReading() ? std::vector<TextRun>() : fParaRuns.ToVector();
    XferRuns(s, charRuns);
    XferRuns(s, paraRuns);
    std::vector<Thread> threadList = s->IsReading() ? std::vector<Thread>() : fThreads.ToVector();
    int32 threads = static_cast<int32>(threadList.size());
    s->XferInt32(threads);
    // The thread count is clamped to between 0 and one more than the text length before
    // allocating.
    if (s->IsReading())
        threadList.assign(static_cast<size_t>(std::max(0, std::min(threads, n + 1))), Thread{0, 0, 0});
    for (Thread& t : threadList) {
        s->XferOwnedReference(t.owner); // the story's own thread has owner 0
        s->XferInt32(t.key);
        s->XferInt32(t.span);
    }
    int32 tables = static_cast<int32>(fTables.size());
    s->XferInt32(tables);
    // Table owners are read straight into fTables, at most as many as the thread count read.
    if (s->IsReading())
        fTables.assign(static_cast<size_t>(std::max(0, std::min(tables, threads))), 0);
    for (uint32& t : fTables)
        s->XferOwnedReference(t);

    if (s->IsReading()) {
        // Malformed data leaves an empty story rather than inconsistent runs.
        int32 spans = 0;
        for (const Thread& t : threadList)
            spans += t.span;
        const int32 total = static_cast<int32>(text.size());
        // Sound data has a non-empty text that the character runs, paragraph runs and thread spans
        // each sum to exactly, and ends with the story's own thread (owner 0).
        const bool sound = s->GetStreamState() == IPMStream::kGood && !text.empty() &&
                           RunsTotal(charRuns) == total && RunsTotal(paraRuns) == total && spans == total &&
                           !threadList.empty() && threadList.back().owner == 0;
        // The fallback has a new story's shape and drops the table list read above.
        if (!sound) {
            text = u"\r";
            charRuns.assign(1, TextRuns::Make(1, AttributeBossList()));
            paraRuns.assign(1, TextRuns::Make(1, AttributeBossList()));
            threadList.assign(1, Thread{0, 0, 1});
            fTables.clear();
        }
        fText.Assign(text.begin(), text.end());
        fCharRuns.Assign(charRuns);
        fParaRuns.Assign(paraRuns);
        fThreads.Assign(threadList);
        // Threads were replaced, so the index is rebuilt on next use.
        fThreadIndexValid = false;
    }
}
