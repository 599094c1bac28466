#pragma once
#include "FactoryTemplates.h"

#include <cstdint>

/// One factory record of the plug-in: a static, never freed, filled by a static initialiser.
struct ImplementationFactory
{
    ImplementationID fImplementationID;
    ImplementationCreateFunc fCreate;
    ImplementationDestroyFunc fDestroy;
    ImplementationSizeFunc fSize;
    ImplementationReadWriteFunc fReadWrite;
    intptr_t fWord1;
    intptr_t fWord2;
    ImplementationFactory* fNext;
};

/// A static implementation link (ID and value). No plug-in adds one, but the frame walks the list.
struct ImplementationLink
{
    int32 fID;
    intptr_t fValue;
    ImplementationLink* fNext;
};

/// Fills the record and puts it at the head of the plug-in's factory list; returns the record.
ImplementationFactory* AddFactoryRecord(ImplementationFactory* record, ImplementationID impl,
                                        ImplementationCreateFunc create, ImplementationDestroyFunc destroy,
                                        ImplementationSizeFunc size, ImplementationReadWriteFunc readWrite,
                                        intptr_t word1, intptr_t word2);

/// Fills the record and puts it at the head of the plug-in's link list; returns the record.
ImplementationLink* AddImplementationLink(ImplementationLink* record, int32 id, intptr_t value);

/// The heads of the two lists (null while empty).
ImplementationFactory* FactoryListHead();
ImplementationLink* ImplementationLinkHead();

/// Read/write function of a persistent implementation class T: T::ReadWrite(stream, prop).
template <class T>
void ReadWriteImplementation(IPMUnknown* implementation, IPMStream* stream, ImplementationID prop)
{
    static_cast<T*>(implementation)->ReadWrite(stream, prop);
}

#define PM_FACTORY_CONCAT2(a, b) a##b
#define PM_FACTORY_CONCAT(a, b) PM_FACTORY_CONCAT2(a, b)

/// Registers a plain implementation class under its implementation ID (one per source file).
#define CREATE_PMINTERFACE(cls, implID)                                                                          \
    static ImplementationFactory PM_FACTORY_CONCAT(g##cls, FactoryRecord);                                     \
    static ImplementationFactory* const PM_FACTORY_CONCAT(g##cls, FactoryAdded) = AddFactoryRecord(            \
        &PM_FACTORY_CONCAT(g##cls, FactoryRecord), ImplementationID(implID), &CreateImplementation<cls>,       \
        &DestroyImplementation<cls>, &SizeOfImplementation<cls>, nullptr, 0, 0)

/// Registers a persistent implementation class, whose ReadWrite(IPMStream*, ImplementationID) reads and
/// writes its fields.
#define CREATE_PERSIST_PMINTERFACE(cls, implID)                                                                  \
    static ImplementationFactory PM_FACTORY_CONCAT(g##cls, FactoryRecord);                                     \
    static ImplementationFactory* const PM_FACTORY_CONCAT(g##cls, FactoryAdded) = AddFactoryRecord(            \
        &PM_FACTORY_CONCAT(g##cls, FactoryRecord), ImplementationID(implID), &CreateImplementation<cls>,       \
        &DestroyImplementation<cls>, &SizeOfImplementation<cls>, &ReadWriteImplementation<cls>, 0, 0)
