#pragma once
#include "IDataBase.h"
#include "ImplementationBytes.h"
#include "UIDRef.h"

#include <map>
#include <memory>
#include <vector>

class BossObject;
class IReferenceMap;

/// The database of the object behind an interface (null for an object outside any database).
PUBLIC_DECL IDataBase* GetDataBase(const IPMUnknown* face);
/// The UID of the object behind an interface (kInvalidUID outside any database).
PUBLIC_DECL UID GetUID(const IPMUnknown* face);
/// The reference of the object behind an interface (gNull outside any database).
PUBLIC_DECL UIDRef GetUIDRef(const IPMUnknown* face);

/// Persistence helpers of the host.
namespace PersistUtils {

/// Writes the fields of every persistent implementation of a boss (made or not yet made) into bytes; the
/// references written pass through the map when one is given.
PUBLIC_DECL std::vector<uint8> WriteBoss(const IPMUnknown* face, IReferenceMap* map = nullptr);
/// Reads such bytes back into the boss's persistent implementations, the references read through the map
/// when one is given; false when they are malformed.
PUBLIC_DECL bool ReadBoss(const IPMUnknown* face, const std::vector<uint8>& bytes, IReferenceMap* map = nullptr);
/// A new object outside any database of the same class, with the same persistent fields (one reference,
/// asked for iid); null when the class has no such interface.
PUBLIC_DECL IPMUnknown* CloneBoss(const IPMUnknown* face, PMIID iid);
/// True when two objects are of one class and their persistent fields are equal.
PUBLIC_DECL bool16 BossesEqual(const IPMUnknown* a, const IPMUnknown* b);

/// The interfaces of a class (and the classes it inherits from) whose implementations are persistent.
PUBLIC_DECL std::vector<std::pair<PMIID, ImplementationID>> PersistentInterfacesOf(ClassID cls);
/// Makes every persistent implementation of a boss's class that it has not made yet.
PUBLIC_DECL void MakePersistentImplementations(BossObject* boss);
/// Makes every persistent implementation of a boss and writes each one's fields, by implementation ID.
PUBLIC_DECL std::map<ImplementationID, std::vector<uint8>> CaptureImplementations(BossObject* boss,
                                                                                IReferenceMap* map = nullptr);
/// Reads fields back into a boss's implementations (made when missing); implementations without bytes in
/// the block are left as they are. False when one cannot be read.
PUBLIC_DECL bool RestoreImplementations(BossObject* boss, const ImplementationBytes& impls,
                                        IReferenceMap* map = nullptr);
/// Reads bytes into one implementation object through its factory's read/write function (the references
/// read through the map when one is given); false when the bytes end before the fields or cannot be read.
PUBLIC_DECL bool ReadImplementation(IPMUnknown* object, ImplementationID impl, const std::vector<uint8>& bytes,
                                    IReferenceMap* map = nullptr);
/// The same over bytes the caller keeps.
PUBLIC_DECL bool ReadImplementation(IPMUnknown* object, ImplementationID impl, const uint8* data, size_t size,
                                    IReferenceMap* map = nullptr);
/// Writes one implementation object's fields (the references written through the map when one is given).
PUBLIC_DECL std::vector<uint8> WriteImplementation(IPMUnknown* object, ImplementationID impl,
                                                   IReferenceMap* map = nullptr);

/// Writes implementations one after another through one stream into one block. The block is a scratch
/// buffer of the thread that later writers reuse, so that writing an object's implementations allocates
/// nothing once the buffer has grown; a writer made while another one of the thread is busy gets a buffer of
/// its own.
class PUBLIC_DECL ImplementationWriter
{
public:
    ImplementationWriter();
    ~ImplementationWriter();
    ImplementationWriter(const ImplementationWriter&) = delete;
    ImplementationWriter& operator=(const ImplementationWriter&) = delete;

    /// Writes one implementation object's fields in place of any bytes of that implementation; false, with
    /// nothing written, when it has no read/write function.
    bool Write(IPMUnknown* object, ImplementationID impl, IReferenceMap* map = nullptr);
    /// The bytes written so far; they may be changed before they are copied out.
    ImplementationBytes& Bytes();

    struct Scratch;

private:
    Scratch* fScratch;
    std::unique_ptr<Scratch> fOwn;
};

} // namespace PersistUtils
