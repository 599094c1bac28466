/*
 * Keeps two singly linked lists of static records, factories and implementation links, which
 * static initialisers fill through the Add functions and readers walk from the heads. Each add
 * pushes at the head, so a walk meets the latest registered record first.
 */
#include "ImplementationFactory.h"

namespace {
// Constant-initialised, so records added by initialisers of any file land in them.
ImplementationFactory* gFactoryHead = nullptr;
ImplementationLink* gLinkHead = nullptr;
} // namespace

ImplementationFactory* AddFactoryRecord(ImplementationFactory* record, ImplementationID impl,
                                        ImplementationCreateFunc create, ImplementationDestroyFunc destroy,
                                        ImplementationSizeFunc size, ImplementationReadWriteFunc readWrite,
                                        intptr_t word1, intptr_t word2)
{
    record->fImplementationID = impl;
    record->fCreate = create;
    record->fDestroy = destroy;
    record->fSize = size;
    record->fReadWrite = readWrite;
    record->fWord1 = word1;
    record->fWord2 = word2;
    // Add each record only once: adding the current head again sets its fNext to itself, and a
    // walk then never ends.
    record->fNext = gFactoryHead;
    gFactoryHead = record;
    return record;
}

ImplementationLink* AddImplementationLink(ImplementationLink* record, int32 id, intptr_t value)
{
    record->fID = id;
    record->fValue = value;
    record->fNext = gLinkHead;
    gLinkHead = record;
    return record;
}

ImplementationFactory* FactoryListHead()
{
    return gFactoryHead;
}

ImplementationLink* ImplementationLinkHead()
{
    return gLinkHead;
}
