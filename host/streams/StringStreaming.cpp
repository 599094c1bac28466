// Persistence of the host's strings: a count of code units, then the units.
#include "IPMStream.h"
#include "PMString.h"
#include "WideString.h"

namespace {

void ReadWriteUnits(UnicodeSavvyString& s, IPMStream* stream)
{
    if (!stream)
        return;
    if (stream->IsWriting()) {
        int32 n = s.NumUTF16TextChars();
        stream->XferInt32(n);
        for (char16_t u : s.UTF16()) {
            int16 v = static_cast<int16>(u);
            stream->XferInt16(v);
        }
        return;
    }
    int32 n = 0;
    stream->XferInt32(n);
    std::u16string units;
    // Read unit by unit so that a damaged count cannot make a huge allocation.
    for (int32 i = 0; i < n && stream->GetStreamState() == IPMStream::kGood; ++i) {
        int16 v = 0;
        stream->XferInt16(v);
        units.push_back(static_cast<char16_t>(v));
    }
    s.Assign(units);
}

} // namespace

void WideString::ReadWrite(IPMStream* stream)
{
    ReadWriteUnits(*this, stream);
}

void PMString::ReadWrite(IPMStream* stream)
{
    ReadWriteUnits(*this, stream);
}
