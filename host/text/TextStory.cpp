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

TextRun Make(int32 length, const AttributeBossList& attrs, UID style)
{
    TextRun run;
    run.length = length;
    run.attrs = attrs;
    run.style = style;
    Sign(run);
    return run;
}

void Sign(TextRun& run)
{
    run.signature = run.attrs.Signature();
    const uint32 style = run.style.Get();
    for (int shift = 0; shift < 32; shift += 8)
        run.signature.push_back(static_cast<uint8>(style >> shift));
}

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

} // namespace TextRuns

namespace {

/// Splits the runs so that one begins at the position (0 < position < total).
void SplitAt(std::vector<TextRun>& runs, int32 position)
{
    int32 start = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const int32 end = start + runs[i].length;
        if (position == start || position == end)
            return;
        if (position > start && position < end) {
            TextRun tail = runs[i];
            tail.length = end - position;
            runs[i].length = position - start;
            runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return;
        }
        start = end;
    }
}

/// Calls f on every run within [start, end) after splitting at the edges.
template <class F>
void ForRunsIn(std::vector<TextRun>& runs, int32 start, int32 end, F f)
{
    SplitAt(runs, start);
    SplitAt(runs, end);
    int32 at = 0;
    for (TextRun& run : runs) {
        const int32 length = run.length;
        if (at >= start && at + length <= end && length > 0)
            f(run);
        at += length;
    }
    TextRuns::Normalize(runs);
}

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

int32 RunsTotal(const std::vector<TextRun>& runs)
{
    int32 total = 0;
    for (const TextRun& r : runs)
        total += r.length;
    return total;
}

} // namespace

TextStory::TextStory(IPMUnknown* boss) : CPMUnknown<ITextModel>(boss)
{
    fText = u"\r";
    fCharRuns.push_back(TextRuns::Make(1, AttributeBossList()));
    fParaRuns.push_back(TextRuns::Make(1, AttributeBossList()));
    fThreads.push_back(Thread{0, 0, 1});
}

void TextStory::Changed() const
{
    fStartsValid = false;
}

void TextStory::BuildStarts() const
{
    if (fStartsValid)
        return;
    auto build = [](const auto& items, std::vector<int32>& starts, auto length) {
        starts.resize(items.size());
        int32 at = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            starts[i] = at;
            at += length(items[i]);
        }
    };
    build(fCharRuns, fCharStarts, [](const TextRun& r) { return r.length; });
    build(fParaRuns, fParaStarts, [](const TextRun& r) { return r.length; });
    build(fThreads, fThreadStarts, [](const Thread& t) { return t.span; });
    if (!fThreadIndexValid) {
        // Threads come and go only with their owners' layouts; spans change more often.
        fThreadIndex.clear();
        fThreadIndex.reserve(fThreads.size());
        for (size_t i = 0; i < fThreads.size(); ++i)
            fThreadIndex[(static_cast<uint64>(fThreads[i].owner) << 32) | static_cast<uint32>(fThreads[i].key)] =
                static_cast<int32>(i);
        fThreadIndexValid = true;
    }
    fStartsValid = true;
}

int32 TextStory::GetPrimaryStoryThreadStart() const
{
    int32 start = 0;
    FindThread(0, 0, &start);
    return start;
}

int32 TextStory::GetPrimaryStoryThreadSpan() const
{
    return fThreads.empty() ? 0 : fThreads.back().span;
}

UTF16TextChar TextStory::GetChar(int32 index) const
{
    return index >= 0 && index < TotalLength() ? fText[static_cast<size_t>(index)] : 0;
}

bool16 TextStory::GetText(int32 start, int32 length, WideString& out) const
{
    out.Clear();
    if (start < 0 || length < 0 || start > TotalLength() || length > TotalLength() - start)
        return kFalse;
    out.Assign(fText.data() + start, fText.data() + start + length);
    return kTrue;
}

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
    if (IPMUnknown* view = TextStrands::QueryStrandView(this, strandClass, iid))
        return view;
    const bool generic = iid == PMIID(IID_IATTRIBUTESTRAND);
    if (strandClass == ClassID(kCharAttrStrandBoss) && (generic || iid == PMIID(IID_ITEXTATTRIBUTES)))
        return QueryInterface(PMIID(IID_IATTRIBUTESTRAND));
    if (strandClass == ClassID(kParaAttrStrandBoss) && (generic || iid == PMIID(IID_IPARAATTRSTRAND)))
        return QueryInterface(PMIID(IID_IPARAATTRSTRAND));
    return nullptr;
}

const std::vector<TextRun>* TextStory::Runs(ClassID strand) const
{
    if (strand == ClassID(kCharAttrStrandBoss))
        return &fCharRuns;
    if (strand == ClassID(kParaAttrStrandBoss))
        return &fParaRuns;
    return nullptr;
}

std::vector<TextRun>* TextStory::MutableRuns(ClassID strand)
{
    return const_cast<std::vector<TextRun>*>(Runs(strand));
}

int32 TextStory::RunAt(ClassID strand, int32 position, int32* runStart) const
{
    if (position < 0 || position >= TotalLength() || !Runs(strand))
        return -1;
    BuildStarts();
    const std::vector<int32>& starts = strand == ClassID(kCharAttrStrandBoss) ? fCharStarts : fParaStarts;
    auto it = std::upper_bound(starts.begin(), starts.end(), position);
    const int32 index = static_cast<int32>(it - starts.begin()) - 1;
    if (runStart)
        *runStart = starts[static_cast<size_t>(index)];
    return index;
}

int32 TextStory::ThreadAt(int32 index, int32* start) const
{
    if (index < 0 || index >= TotalLength())
        return -1;
    BuildStarts();
    auto it = std::upper_bound(fThreadStarts.begin(), fThreadStarts.end(), index);
    const int32 at = static_cast<int32>(it - fThreadStarts.begin()) - 1;
    if (start)
        *start = fThreadStarts[static_cast<size_t>(at)];
    return at;
}

int32 TextStory::FindThread(uint32 owner, int32 key, int32* start) const
{
    BuildStarts();
    auto it = fThreadIndex.find((static_cast<uint64>(owner) << 32) | static_cast<uint32>(key));
    if (it == fThreadIndex.end())
        return -1;
    if (start)
        *start = fThreadStarts[static_cast<size_t>(it->second)];
    return it->second;
}

ITextThread* TextStory::MakeThreadObject(uint32 owner, int32 key) const
{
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
    return MakeThreadObject(fThreads[static_cast<size_t>(at)].owner, fThreads[static_cast<size_t>(at)].key);
}

ErrorCode TextStory::CheckLock(bool text) const
{
    InterfacePtr<IItemLockData> lock(this, PMIID(IID_IITEMLOCKDATA));
    if (!lock)
        return kSuccess;
    const bool locked = text ? lock->GetInsertLock() : (lock->GetAttributeLock() || lock->GetInsertLock());
    return locked ? ErrorCode(kItemLockedError) : ErrorCode(kSuccess);
}

bool TextStory::RangeInOneThread(int32 start, int32 length, bool allowTerminator) const
{
    if (start < 0 || length < 0 || start >= TotalLength() || length > TotalLength() - start)
        return false;
    int32 threadStart = 0;
    const int32 at = ThreadAt(start, &threadStart);
    const int32 lastUsable = threadStart + fThreads[static_cast<size_t>(at)].span - (allowTerminator ? 0 : 1);
    return start + length <= lastUsable;
}

void TextStory::InsertUnits(int32 position, const std::u16string& units, const TextRun* charRun)
{
    const int32 n = static_cast<int32>(units.size());
    if (n == 0)
        return;
    int32 threadStart = 0;
    const int32 thread = ThreadAt(position, &threadStart);
    fText.insert(static_cast<size_t>(position), units);
    fThreads[static_cast<size_t>(thread)].span += n;

    // Characters take the attributes of the character before them in their thread, else of the one after.
    if (charRun) {
        SplitAt(fCharRuns, position);
        int32 at = 0;
        size_t i = 0;
        while (i < fCharRuns.size() && at < position)
            at += fCharRuns[i++].length;
        fCharRuns.insert(fCharRuns.begin() + static_cast<std::ptrdiff_t>(i), TextRuns::Make(n, charRun->attrs, charRun->style));
    } else {
        BuildStarts();
        const int32 from = position > threadStart ? position - 1 : position;
        auto it = std::upper_bound(fCharStarts.begin(), fCharStarts.end(), from);
        fCharRuns[static_cast<size_t>(it - fCharStarts.begin()) - 1].length += n;
    }
    // The paragraph that holds the position grows.
    {
        BuildStarts();
        auto it = std::upper_bound(fParaStarts.begin(), fParaStarts.end(), position);
        fParaRuns[static_cast<size_t>(it - fParaStarts.begin()) - 1].length += n;
    }
    Changed();
    TextRuns::Normalize(fCharRuns);
}

void TextStory::EraseUnits(int32 start, int32 length)
{
    if (length <= 0)
        return;
    int32 threadStart = 0;
    const int32 thread = ThreadAt(start, &threadStart);
    bool joinsParagraphs = false;
    for (int32 i = start; i < start + length; ++i)
        joinsParagraphs = joinsParagraphs || IsParagraphEnd(fText[static_cast<size_t>(i)]);
    fText.erase(static_cast<size_t>(start), static_cast<size_t>(length));
    fThreads[static_cast<size_t>(thread)].span -= length;
    for (std::vector<TextRun>* runs : {&fCharRuns, &fParaRuns})
        ForRunsIn(*runs, start, start + length, [](TextRun& run) { run.length = 0; });
    Changed();
    if (joinsParagraphs)
        FixParagraphRunsAround(start);
}

void TextStory::FixParagraphRunsAround(int32 position)
{
    int32 ps = 0, pe = 0;
    if (!GetParagraph(std::min(position, TotalLength() - 1), &ps, &pe))
        return;
    int32 runStart = 0;
    const int32 first = RunAt(ClassID(kParaAttrStrandBoss), ps, &runStart);
    const TextRun model = fParaRuns[static_cast<size_t>(first)];
    ForRunsIn(fParaRuns, ps, pe, [&](TextRun& run) {
        run.attrs = model.attrs;
        run.style = model.style;
        run.signature = model.signature;
    });
    Changed();
}

ErrorCode TextStory::Insert(int32 position, const WideString& text)
{
    if (ErrorCode lock = CheckLock(true))
        return lock;
    if (position < 0 || position >= TotalLength())
        return kTextRangeError;
    if (text.IsEmpty())
        return kSuccess;
    PreDirty();
    InsertUnits(position, text.UTF16(), nullptr);
    return kSuccess;
}

ErrorCode TextStory::Delete(int32 start, int32 length)
{
    if (ErrorCode lock = CheckLock(true))
        return lock;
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
    const int32 from = length > 0 || start == threadStart ? start : start - 1;
    int32 runStart = 0;
    const TextRun run = fCharRuns[static_cast<size_t>(RunAt(ClassID(kCharAttrStrandBoss), from, &runStart))];
    EraseUnits(start, length);
    InsertUnits(start, text.UTF16(), &run);
    return kSuccess;
}

ErrorCode TextStory::EditableRunRange(ClassID strand, int32& start, int32 length, std::vector<TextRun>*& runs,
                                      int32& end)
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
        GetParagraph(end > start ? end - 1 : start, nullptr, &end);
    }
    return kSuccess;
}

ErrorCode TextStory::ApplyAttributes(ClassID strand, int32 start, int32 length, const AttributeBossList& attrs)
{
    std::vector<TextRun>* runs = nullptr;
    int32 end = 0;
    if (ErrorCode error = EditableRunRange(strand, start, length, runs, end))
        return error;
    if (end == start)
        return kSuccess;
    // The story keeps copies of its own.
    AttributeBossList copies;
    for (int32 i = 0; i < attrs.CountBosses(); ++i) {
        InterfacePtr<IPMUnknown> attr(attrs.QueryBossN(i, PMIID(IID_IBOSSOBJECT)));
        InterfacePtr<IPMUnknown> copy(PersistUtils::CloneBoss(attr, PMIID(IID_IBOSSOBJECT)));
        if (copy)
            copies.ApplyAttribute(copy);
    }
    PreDirty();
    ForRunsIn(*runs, start, end, [&copies](TextRun& run) {
        run.attrs.ApplyAttributes(copies);
        TextRuns::Sign(run);
    });
    Changed();
    return kSuccess;
}

ErrorCode TextStory::RemoveAttributes(ClassID strand, int32 start, int32 length, const K2Vector<ClassID>& attrClasses)
{
    std::vector<TextRun>* runs = nullptr;
    int32 end = 0;
    if (ErrorCode error = EditableRunRange(strand, start, length, runs, end))
        return error;
    if (end == start)
        return kSuccess;
    PreDirty();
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
    Changed();
    return kSuccess;
}

ErrorCode TextStory::ApplyStyle(ClassID strand, int32 start, int32 length, UID style,
                                const K2Vector<ClassID>& clearClasses, bool clearAll)
{
    std::vector<TextRun>* runs = nullptr;
    int32 end = 0;
    if (ErrorCode error = EditableRunRange(strand, start, length, runs, end))
        return error;
    if (end == start)
        return kSuccess;
    PreDirty();
    ForRunsIn(*runs, start, end, [&](TextRun& run) {
        run.style = style;
        if (clearAll)
            run.attrs.ClearAllOverrides();
        else
            for (ClassID cls : clearClasses)
                run.attrs.ClearOverride(cls);
        TextRuns::Sign(run);
    });
    Changed();
    return kSuccess;
}

ErrorCode TextStory::ClearAttributes(ClassID strand, int32 start, int32 length)
{
    K2Vector<ClassID> all;
    if (const std::vector<TextRun>* runs = Runs(strand))
        for (const TextRun& run : *runs)
            for (int32 i = 0; i < run.attrs.CountBosses(); ++i)
                if (all.Location(run.attrs.GetClassN(i)) < 0)
                    all.push_back(run.attrs.GetClassN(i));
    return RemoveAttributes(strand, start, length, all);
}

TextSlice TextStory::ExtractSlice(int32 start, int32 length) const
{
    TextSlice slice;
    start = std::max(0, std::min(start, TotalLength()));
    length = std::max(0, std::min(length, TotalLength() - start));
    slice.text = fText.substr(static_cast<size_t>(start), static_cast<size_t>(length));
    auto cut = [&](const std::vector<TextRun>& runs, std::vector<TextRun>& out) {
        int32 at = 0;
        for (const TextRun& run : runs) {
            const int32 s = std::max(at, start), e = std::min(at + run.length, start + length);
            if (e > s) {
                TextRun part = run;
                part.length = e - s;
                out.push_back(std::move(part));
            }
            at += run.length;
        }
    };
    cut(fCharRuns, slice.charRuns);
    cut(fParaRuns, slice.paraRuns);
    return slice;
}

void TextStory::RebuildOwner(uint32 owner, const std::vector<ThreadContent>& threads)
{
    PreDirty();
    BuildStarts();
    // The owner's present region.
    size_t firstThread = fThreads.size(), lastThread = 0;
    for (size_t i = 0; i < fThreads.size(); ++i)
        if (fThreads[i].owner == owner) {
            firstThread = std::min(firstThread, i);
            lastThread = i + 1;
        }
    int32 regionStart = 0, regionEnd = 0;
    size_t insertAt = 0;
    if (firstThread < fThreads.size()) {
        regionStart = fThreadStarts[firstThread];
        regionEnd = fThreadStarts[lastThread - 1] + fThreads[lastThread - 1].span;
        insertAt = firstThread;
    } else {
        insertAt = fThreads.size() - 1; // before the story's own thread
        regionStart = regionEnd = fThreadStarts[insertAt];
    }

    // The owner's present threads, cut out in one pass over the runs (a slice per thread would walk
    // every run of the story once per cell).
    std::map<int32, TextSlice> present;
    if (firstThread < fThreads.size()) {
        for (size_t i = firstThread; i < lastThread; ++i)
            if (fThreads[i].owner == owner)
                present[fThreads[i].key].text =
                    fText.substr(static_cast<size_t>(fThreadStarts[i]), static_cast<size_t>(fThreads[i].span));
        auto cutAll = [&](const std::vector<TextRun>& runs, std::vector<TextRun> TextSlice::*member) {
            size_t ri = 0;
            int32 runStart = 0;
            for (size_t i = firstThread; i < lastThread; ++i) {
                if (fThreads[i].owner != owner)
                    continue;
                const int32 start = fThreadStarts[i], end = start + fThreads[i].span;
                while (ri < runs.size() && runStart + runs[ri].length <= start)
                    runStart += runs[ri++].length;
                std::vector<TextRun>& out = present[fThreads[i].key].*member;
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
        cutAll(fCharRuns, &TextSlice::charRuns);
        cutAll(fParaRuns, &TextSlice::paraRuns);
    }

    // The new region.
    TextSlice region;
    std::vector<Thread> newThreads;
    for (const ThreadContent& tc : threads) {
        TextSlice piece;
        if (tc.content) {
            piece = *tc.content;
        } else {
            auto known = present.find(tc.key);
            if (known != present.end()) {
                piece = std::move(known->second);
                present.erase(known);
            } else {
                piece.text = std::u16string(1, kTextChar_EndOfCell);
                piece.charRuns.push_back(TextRuns::Make(1, AttributeBossList()));
                piece.paraRuns.push_back(TextRuns::Make(1, AttributeBossList()));
            }
        }
        newThreads.push_back(Thread{owner, tc.key, static_cast<int32>(piece.text.size())});
        region.text += piece.text;
        for (TextRun& r : piece.charRuns)
            region.charRuns.push_back(std::move(r));
        for (TextRun& r : piece.paraRuns)
            region.paraRuns.push_back(std::move(r));
    }

    // Splice text, runs and threads.
    const TextSlice before = ExtractSlice(0, regionStart);
    const TextSlice after = ExtractSlice(regionEnd, TotalLength() - regionEnd);
    fText = before.text + region.text + after.text;
    auto splice = [](std::vector<TextRun>& runs, const std::vector<TextRun>& a, std::vector<TextRun>& b,
                     const std::vector<TextRun>& c) {
        runs = a;
        for (TextRun& r : b)
            runs.push_back(std::move(r));
        runs.insert(runs.end(), c.begin(), c.end());
        TextRuns::Normalize(runs);
    };
    splice(fCharRuns, before.charRuns, region.charRuns, after.charRuns);
    splice(fParaRuns, before.paraRuns, region.paraRuns, after.paraRuns);
    std::vector<Thread> all(fThreads.begin(), fThreads.begin() + static_cast<std::ptrdiff_t>(insertAt));
    all.insert(all.end(), newThreads.begin(), newThreads.end());
    for (size_t i = insertAt; i < fThreads.size(); ++i)
        if (fThreads[i].owner != owner)
            all.push_back(fThreads[i]);
    fThreads.swap(all);
    fThreadIndexValid = false;

    auto known = std::find(fTables.begin(), fTables.end(), owner);
    if (threads.empty()) {
        if (known != fTables.end())
            fTables.erase(known);
    } else if (known == fTables.end()) {
        fTables.push_back(owner);
    }
    Changed();
}

namespace {

// Splits runs so that one starts at pos; returns the index of that run (runs.size() at the end).
size_t SplitRunsAt(std::vector<TextRun>& runs, int32 pos)
{
    int32 at = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        if (at == pos)
            return i;
        if (at + runs[i].length > pos) {
            TextRun tail = runs[i];
            tail.length = at + runs[i].length - pos;
            runs[i].length = pos - at;
            runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return i + 1;
        }
        at += runs[i].length;
    }
    return runs.size();
}

// Replaces the runs over [start, start + length) with the given ones.
void SpliceRuns(std::vector<TextRun>& runs, int32 start, int32 length, const std::vector<TextRun>& with)
{
    const size_t from = SplitRunsAt(runs, start);
    const size_t to = SplitRunsAt(runs, start + length);
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(from), runs.begin() + static_cast<std::ptrdiff_t>(to));
    runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(from), with.begin(), with.end());
}

} // namespace

bool TextStory::ReplaceThreadContents(uint32 owner, const std::map<int32, const TextSlice*>& contents)
{
    BuildStarts();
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
        Thread& thread = fThreads[t.second];
        const TextSlice& slice = *contents.at(thread.key);
        fText.replace(static_cast<size_t>(t.first), static_cast<size_t>(thread.span), slice.text);
        SpliceRuns(fCharRuns, t.first, thread.span, slice.charRuns);
        SpliceRuns(fParaRuns, t.first, thread.span, slice.paraRuns);
        thread.span = static_cast<int32>(slice.text.size());
    }
    TextRuns::Normalize(fCharRuns);
    TextRuns::Normalize(fParaRuns);
    Changed();
    return true;
}

void TextStory::ReadWrite(IPMStream* s, ImplementationID)
{
    int32 n = TotalLength();
    s->XferInt32(n);
    if (s->IsReading()) {
        fText.clear();
        if (n < 0 || n > (1 << 26))
            n = 0;
        std::vector<uint8> bytes(static_cast<size_t>(n) * 2);
        if (n && s->XferByte(bytes.data(), static_cast<uint32>(bytes.size())) != bytes.size())
            n = 0;
        fText.resize(static_cast<size_t>(n));
        for (int32 i = 0; i < n; ++i)
            fText[static_cast<size_t>(i)] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    } else {
        // Little-endian units, like the stream's typed transfers.
        std::vector<uint8> bytes(fText.size() * 2);
        for (size_t i = 0; i < fText.size(); ++i) {
            bytes[2 * i] = static_cast<uint8>(fText[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8>(fText[i] >> 8);
        }
        if (!bytes.empty())
            s->XferByte(bytes.data(), static_cast<uint32>(bytes.size()));
    }
    XferRuns(s, fCharRuns);
    XferRuns(s, fParaRuns);
    int32 threads = static_cast<int32>(fThreads.size());
    s->XferInt32(threads);
    if (s->IsReading())
        fThreads.assign(static_cast<size_t>(std::max(0, std::min(threads, n + 1))), Thread{0, 0, 0});
    for (Thread& t : fThreads) {
        s->XferOwnedReference(t.owner); // the story's own thread has owner 0
        s->XferInt32(t.key);
        s->XferInt32(t.span);
    }
    int32 tables = static_cast<int32>(fTables.size());
    s->XferInt32(tables);
    if (s->IsReading())
        fTables.assign(static_cast<size_t>(std::max(0, std::min(tables, threads))), 0);
    for (uint32& t : fTables)
        s->XferOwnedReference(t);

    if (s->IsReading()) {
        // Malformed data leaves an empty story rather than inconsistent runs.
        int32 spans = 0;
        for (const Thread& t : fThreads)
            spans += t.span;
        const bool sound = s->GetStreamState() == IPMStream::kGood && !fText.empty() &&
                           RunsTotal(fCharRuns) == TotalLength() && RunsTotal(fParaRuns) == TotalLength() &&
                           spans == TotalLength() && !fThreads.empty() && fThreads.back().owner == 0;
        if (!sound) {
            fText = u"\r";
            fCharRuns.assign(1, TextRuns::Make(1, AttributeBossList()));
            fParaRuns.assign(1, TextRuns::Make(1, AttributeBossList()));
            fThreads.assign(1, Thread{0, 0, 1});
            fTables.clear();
        }
        fThreadIndexValid = false;
        Changed();
    }
}
