/*
 * Orders node identities by code alone and streams them as the code and then the key, in the same
 * order for reading and writing.
 */
#include "GildenUINodeID.h"

#include "IPMStream.h"

int32 GildenUINodeID::Compare(const NodeIDClass* other) const
{
    const int32 theirs = static_cast<const GildenUINodeID*>(other)->fCode;
    return fCode > theirs ? 1 : fCode == theirs ? 0 : -1;
}

void GildenUINodeID::Read(IPMStream* stream)
{
    stream->XferInt32(fCode);
    fKey.ReadWrite(stream);
}

void GildenUINodeID::Write(IPMStream* stream) const
{
    // Read shows that the transfer calls write into their arguments, so this const method hands
    // them copies.
    int32 code = fCode;
    PMString key = fKey;
    stream->XferInt32(code);
    key.ReadWrite(stream);
}
