/*
 * Keeps text attributes as a vector of class-and-boss entries sorted by class, at most one entry
 * per class, each holding one reference on its boss. Copying adds a reference per entry, moving
 * and swap-assignment transfer them, and ClearAllOverrides, which the destructor also runs,
 * releases them. ApplyAttribute is the only place entries are added: it keeps the order by binary
 * search and replaces any entry of the same class. The list-level apply, copy and clear methods
 * loop over it and over ClearOverride, and IsEqual and Signature depend on the sorted order.
 */
#include "AttributeBossList.h"

#include "BossObject.h"
#include "PersistUtils.h"

#include <algorithm>

AttributeBossList::AttributeBossList(const AttributeBossList& other) : fBosses(other.fBosses)
{
    for (const Entry& e : fBosses)
        e.boss->AddRef();
}

AttributeBossList::AttributeBossList(AttributeBossList&& other) noexcept : fBosses(std::move(other.fBosses))
{
    // Emptied so that the moved-from list's destructor releases nothing this list now owns.
    other.fBosses.clear();
}

// The by-value parameter has already been copied or moved at the call; the swap hands the old
// entries to it, and they are released when it is destroyed.
AttributeBossList& AttributeBossList::operator=(AttributeBossList other) noexcept
{
    std::swap(fBosses, other.fBosses);
    return *this;
}

AttributeBossList::~AttributeBossList()
{
    ClearAllOverrides();
}

void AttributeBossList::ApplyAttribute(const IPMUnknown* attr)
{
    BossObject* boss = BossObject::FromInterface(attr);
    // An interface that maps to no boss object is ignored.
    if (!boss)
        return;
    const ClassID cls = boss->GetClass();
    // The new reference is taken before the old one is released, so re-applying the boss already
    // held never drops its last reference.
    boss->AddRef();
    // Finds the first entry whose class is not less than cls; e.g. with classes 3 and 7, class 5
    // is inserted before 7, and class 7 replaces the existing entry.
    auto it = std::lower_bound(fBosses.begin(), fBosses.end(), cls,
                               [](const Entry& e, ClassID c) { return e.cls < c; });
    if (it != fBosses.end() && it->cls == cls) {
        it->boss->Release();
        it->boss = boss;
    } else {
        fBosses.insert(it, Entry{cls, boss});
    }
}

void AttributeBossList::ApplyAttributes(const AttributeBossList& other)
{
    for (const Entry& e : other.fBosses)
        ApplyAttribute(e.boss);
}

void AttributeBossList::CopyTheseAttributes(const AttributeBossList& from, const AttributeBossList& classes)
{
    // Applying its own entries would only take and release references on bosses already held.
    if (&from == this)
        return; // its own attributes are here already
    for (const Entry& e : from.fBosses)
        if (classes.ContainsAttribute(e.cls))
            ApplyAttribute(e.boss);
}

void AttributeBossList::ClearOverride(ClassID cls)
{
    for (auto it = fBosses.begin(); it != fBosses.end(); ++it)
        if (it->cls == cls) {
            it->boss->Release();
            // erase invalidates the iterator, so the loop must return at once; at most one entry
            // per class exists anyway.
            fBosses.erase(it);
            return;
        }
}

void AttributeBossList::ClearOverrides(const AttributeBossList& other)
{
    for (const Entry& e : other.fBosses)
        ClearOverride(e.cls);
}

void AttributeBossList::ClearAllOverrides()
{
    for (const Entry& e : fBosses)
        e.boss->Release();
    fBosses.clear();
}

bool16 AttributeBossList::ContainsAttribute(ClassID cls) const
{
    return std::any_of(fBosses.begin(), fBosses.end(), [cls](const Entry& e) { return e.cls == cls; });
}

IPMUnknown* AttributeBossList::QueryByClassID(ClassID cls, PMIID iid) const
{
    for (const Entry& e : fBosses)
        if (e.cls == cls)
            return e.boss->QueryInterface(iid);
    return nullptr;
}

IPMUnknown* AttributeBossList::QueryBossN(int32 n, PMIID iid) const
{
    // Out-of-range indexes, negative ones included, yield null.
    if (n < 0 || n >= CountBosses())
        return nullptr;
    return fBosses[static_cast<size_t>(n)].boss->QueryInterface(iid);
}

ClassID AttributeBossList::GetClassN(int32 n) const
{
    return n >= 0 && n < CountBosses() ? fBosses[static_cast<size_t>(n)].cls : kInvalidClass;
}

bool16 AttributeBossList::IsEqual(const AttributeBossList& other) const
{
    // Both lists are sorted by class, so comparing position by position is enough.
    if (fBosses.size() != other.fBosses.size())
        return kFalse;
    for (size_t i = 0; i < fBosses.size(); ++i)
        if (fBosses[i].cls != other.fBosses[i].cls || !PersistUtils::BossesEqual(fBosses[i].boss, other.fBosses[i].boss))
            return kFalse;
    return kTrue;
}

std::vector<uint8> AttributeBossList::Signature() const
{
    std::vector<uint8> sig;
    for (const Entry& e : fBosses) {
        // Each entry becomes 4 bytes of class, low byte first, then a 4-byte length, then the
        // boss's written bytes; e.g. class 0x0102 starts 02 01 00 00. The length keeps entry
        // boundaries unambiguous.
        const uint32 cls = e.cls.Get();
        const std::vector<uint8> bytes = PersistUtils::WriteBoss(e.boss);
        const uint32 n = static_cast<uint32>(bytes.size());
        for (int shift = 0; shift < 32; shift += 8)
            sig.push_back(static_cast<uint8>(cls >> shift));
        for (int shift = 0; shift < 32; shift += 8)
            sig.push_back(static_cast<uint8>(n >> shift));
        sig.insert(sig.end(), bytes.begin(), bytes.end());
    }
    return sig;
}
