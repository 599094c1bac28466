/*
 * Moves an object's persistent implementations to and from bytes. Each implementation's readWrite
 * function both writes and reads, depending on the stream it is given. The Implementation
 * functions handle one implementation, Capture and Restore a whole boss, and WriteBoss and
 * ReadBoss frame a boss as a count followed by ID, length and bytes for each implementation. A
 * reference map passed in is set on the stream, so references are mapped as they are written or
 * read. ImplementationWriter reuses one block and stream per thread.
 */
#include "PersistUtils.h"

#include "BorrowedXferBytes.h"
#include "BossObject.h"
#include "DataBase.h"
#include "InterfacePtr.h"
#include "MemoryXferBytes.h"
#include "ObjectModel.h"
#include "StreamUtil.h"

#include <set>

IDataBase* GetDataBase(const IPMUnknown* face)
{
    BossObject* boss = BossObject::FromInterface(face);
    // Null when the interface is not on a boss or the boss's owner is not a DataBase.
    return boss ? dynamic_cast<DataBase*>(boss->GetOwner()) : nullptr;
}

UID GetUID(const IPMUnknown* face)
{
    BossObject* boss = BossObject::FromInterface(face);
    // kInvalidUID when the boss has no owner.
    return boss && boss->GetOwner() ? UID(boss->GetOwnerUID()) : kInvalidUID;
}

UIDRef GetUIDRef(const IPMUnknown* face)
{
    IDataBase* db = GetDataBase(face);
    return db ? UIDRef(db, GetUID(face)) : UIDRef::gNull;
}

namespace PersistUtils {

std::vector<std::pair<PMIID, ImplementationID>> PersistentInterfacesOf(ClassID cls)
{
    std::vector<std::pair<PMIID, ImplementationID>> out;
    std::set<PMIID> seen;
    ObjectModel& om = ObjectModel::Instance();
    // Walks from the class up through its ancestors, at most 64 levels, so a parent loop cannot
    // spin forever. Because a class is visited before its parents, an interface ID it redefines
    // hides the parent's.
    for (int depth = 0; depth < 64 && cls.IsValid(); ++depth) {
        ClassDefinition def;
        if (!om.FindClass(cls, def))
            break;
        for (const auto& face : def.interfaces) {
            if (!seen.insert(face.first).second)
                continue;
            FactoryInfo factory;
            // Only implementations with a readWrite function count as persistent.
            if (om.FindFactory(face.second, factory) && factory.readWrite)
                out.emplace_back(face.first, face.second);
        }
        cls = def.parent;
    }
    return out;
}

namespace {

/// Reads bytes into an implementation object through a stream over xfer; false when they cannot be read.
bool ReadThrough(IPMStream* stream, BorrowedXferBytes& xfer, IPMUnknown* object, ImplementationID impl,
                 const FactoryInfo& factory, const uint8* data, size_t size)
{
    // Reset aims the same stream at another record, so one stream can read many.
    xfer.Reset(data, size);
    factory.readWrite(object, stream, impl);
    // A record that ends before its fields do is damaged as much as one that fails.
    return stream->GetStreamState() == IPMStream::kGood;
}

} // namespace

bool ReadImplementation(IPMUnknown* object, ImplementationID impl, const uint8* data, size_t size,
                        IReferenceMap* map)
{
    FactoryInfo factory;
    if (!object || !ObjectModel::Instance().FindFactory(impl, factory) || !factory.readWrite)
        return false;
    BorrowedXferBytes xfer;
    InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamRead(&xfer));
    stream->SetReferenceMap(map);
    return ReadThrough(stream, xfer, object, impl, factory, data, size);
}

bool ReadImplementation(IPMUnknown* object, ImplementationID impl, const std::vector<uint8>& bytes,
                        IReferenceMap* map)
{
    return ReadImplementation(object, impl, bytes.data(), bytes.size(), map);
}

std::vector<uint8> WriteImplementation(IPMUnknown* object, ImplementationID impl, IReferenceMap* map)
{
    FactoryInfo factory;
    if (!object || !ObjectModel::Instance().FindFactory(impl, factory) || !factory.readWrite)
        return {};
    MemoryXferBytes xfer;
    {
        InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamWrite(&xfer));
        stream->SetReferenceMap(map);
        // The same readWrite function writes here because the stream is a write stream.
        factory.readWrite(object, stream, impl);
        stream->Flush();
    }
    // The stream was flushed and released inside the braces, so xfer holds every byte.
    return xfer.Bytes();
}

void MakePersistentImplementations(BossObject* boss)
{
    for (const auto& face : PersistentInterfacesOf(boss->GetClass())) {
        // Querying makes the implementation, so MadeImplementations lists every persistent one;
        // the extra reference is released at once.
        IPMUnknown* made = boss->QueryInterface(face.first);
        if (made)
            made->Release();
    }
}

std::map<ImplementationID, std::vector<uint8>> CaptureImplementations(BossObject* boss, IReferenceMap* map)
{
    std::map<ImplementationID, std::vector<uint8>> out;
    if (!boss)
        return out;
    MakePersistentImplementations(boss);
    // The map orders records by ImplementationID, so bosses holding the same data give equal maps.
    for (const auto& made : boss->MadeImplementations()) {
        FactoryInfo factory;
        if (ObjectModel::Instance().FindFactory(made.first, factory) && factory.readWrite)
            out[made.first] = WriteImplementation(made.second, made.first, map);
    }
    return out;
}

bool RestoreImplementations(BossObject* boss, const ImplementationBytes& impls, IReferenceMap* map)
{
    if (!boss)
        return false;
    MakePersistentImplementations(boss);
    bool ok = true;
    // One stream reads every implementation, each straight from the block.
    BorrowedXferBytes xfer;
    InterfacePtr<IPMStream> stream;
    for (const auto& made : boss->MadeImplementations()) {
        ImplementationBytes::Item item;
        // An implementation with no record keeps the state it was made with.
        if (!impls.Find(made.first, item))
            continue;
        FactoryInfo factory;
        // A record that cannot be read makes the result false, but the remaining records are still
        // read.
        if (!made.second || !ObjectModel::Instance().FindFactory(made.first, factory) || !factory.readWrite) {
            ok = false;
            continue;
        }
        // The stream is created only when a first record is found.
        if (!stream) {
            stream.reset(StreamUtil::CreateMemoryStreamRead(&xfer));
            stream->SetReferenceMap(map);
        }
        // The read comes before the && so one failure does not skip later reads.
        ok = ReadThrough(stream, xfer, made.second, made.first, factory, item.data, item.size) && ok;
    }
    return ok;
}

std::vector<uint8> WriteBoss(const IPMUnknown* face, IReferenceMap* map)
{
    BossObject* boss = BossObject::FromInterface(face);
    MemoryXferBytes xfer;
    if (!boss)
        return {};
    const auto impls = CaptureImplementations(boss, map);
    InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamWrite(&xfer));
    int32 count = static_cast<int32>(impls.size());
    // Layout: two records of 4 and 0 bytes give count 2, then ID, 4 and four bytes, then ID and 0.
    stream->XferInt32(count);
    for (const auto& impl : impls) {
        uint32 id = impl.first.Get();
        int32 n = static_cast<int32>(impl.second.size());
        stream->XferID(id);
        stream->XferInt32(n);
        if (n)
            stream->XferByte(const_cast<uint8*>(impl.second.data()), static_cast<uint32>(n));
    }
    stream->Flush();
    return xfer.Bytes();
}

bool ReadBoss(const IPMUnknown* face, const std::vector<uint8>& bytes, IReferenceMap* map)
{
    BossObject* boss = BossObject::FromInterface(face);
    if (!boss)
        return false;
    MemoryXferBytes xfer(bytes);
    InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamRead(&xfer));
    int32 count = 0;
    stream->XferInt32(count);
    // A truncated or negative count rejects the input.
    if (stream->GetStreamState() != IPMStream::kGood || count < 0)
        return false;
    ImplementationBytes impls;
    std::vector<uint8> data;
    for (int32 i = 0; i < count; ++i) {
        uint32 id = 0;
        int32 n = 0;
        stream->XferID(id);
        stream->XferInt32(n);
        // A length larger than the whole input cannot be met, so it is rejected before the buffer
        // is resized.
        if (stream->GetStreamState() != IPMStream::kGood || n < 0 || static_cast<size_t>(n) > bytes.size())
            return false;
        data.resize(static_cast<size_t>(n));
        if (n && stream->XferByte(data.data(), static_cast<uint32>(n)) != static_cast<uint32>(n))
            return false;
        // Records are gathered first, and restoring runs only after all of them parse, so bad
        // input leaves the boss untouched.
        impls.Set(ImplementationID(id), data);
    }
    return RestoreImplementations(boss, impls, map);
}

IPMUnknown* CloneBoss(const IPMUnknown* face, PMIID iid)
{
    BossObject* boss = BossObject::FromInterface(face);
    if (!boss)
        return nullptr;
    IPMUnknown* copy = CreateObject(boss->GetClass(), iid);
    // The copy is written and read without a reference map; a copy that fails to read is released
    // and null is returned.
    if (copy && !ReadBoss(copy, WriteBoss(face))) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

bool16 BossesEqual(const IPMUnknown* a, const IPMUnknown* b)
{
    if (a == b)
        return kTrue;
    BossObject* ba = BossObject::FromInterface(a);
    BossObject* bb = BossObject::FromInterface(b);
    if (!ba || !bb || ba->GetClass() != bb->GetClass())
        return kFalse;
    // The same boss reached through two interfaces equals itself.
    if (ba == bb)
        return kTrue;
    // Bosses of one class are equal when every persistent implementation writes the same bytes.
    return CaptureImplementations(ba) == CaptureImplementations(bb);
}

/// A writer's block and the stream that writes into it.
struct ImplementationWriter::Scratch
{
    ImplementationBytes bytes;
    ImplementationBytes::ItemXferBytes xfer{bytes};
    // Members are built in order, each from the one before: the stream writes through xfer into
    // bytes.
    InterfacePtr<IPMStream> stream{StreamUtil::CreateMemoryStreamWrite(&xfer)};
    bool busy = false;
};

namespace {

/// A thread's scratch keeps no more storage than this between writers.
constexpr size_t kMaxKeptScratch = 256 * 1024;

} // namespace

ImplementationWriter::ImplementationWriter()
{
    // One scratch per thread is reused. A writer made while another on the same thread is still
    // alive gets its own, so nested writers never share a block.
    thread_local Scratch scratch;
    if (scratch.busy) {
        fOwn.reset(new Scratch);
        fScratch = fOwn.get();
    } else {
        fScratch = &scratch;
        // Clear keeps the capacity for reuse.
        scratch.bytes.Clear();
    }
    fScratch->busy = true;
}

ImplementationWriter::~ImplementationWriter()
{
    fScratch->busy = false;
    // A block that grew past 256 KiB gives its storage back, so one large write does not pin
    // memory to the thread.
    if (fScratch->bytes.Capacity() > kMaxKeptScratch)
        fScratch->bytes.Release();
}

bool ImplementationWriter::Write(IPMUnknown* object, ImplementationID impl, IReferenceMap* map)
{
    FactoryInfo factory;
    if (!object || !ObjectModel::Instance().FindFactory(impl, factory) || !factory.readWrite)
        return false;
    // An older record for the implementation is dropped first, so Begin can append without leaving
    // two records with the same ID.
    fScratch->bytes.Erase(impl);
    fScratch->xfer.Begin(impl);
    IPMStream* stream = fScratch->stream;
    stream->SetReferenceMap(map);
    factory.readWrite(object, stream, impl);
    stream->Flush();
    // The shared stream must not keep this caller's map for the next write.
    stream->SetReferenceMap(nullptr);
    fScratch->xfer.End();
    return true;
}

// The block stays this writer's until it is destroyed; the next writer on the thread clears it.
ImplementationBytes& ImplementationWriter::Bytes() { return fScratch->bytes; }

} // namespace PersistUtils
