// The deserializer under random input: every value it accepts must write out and read back as an equal
// value, and nothing it refuses may crash, leak or raise anything but a library exception.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MemoryChannel.h"
#include "rozozerezeda/Rozozerezeda.h"
#include "rozozerezeda/io/BufferedChannels.h"
#include "rozozerezeda/io/Serializer.h"

using namespace rozozerezeda;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    base::PoolScope pool;
    Ref<iotest::MemoryChannel> input(new iotest::MemoryChannel(std::string(reinterpret_cast<const char*>(bytes), size), 7));
    Ref<iotest::MemoryChannel> output(new iotest::MemoryChannel());
    io::Serializer* reader = io::Serializer::Make(io::BufferedReader::Make(input, 64), io::BufferedWriter::Make(output, 64));
    reader->SetMaxValueBytes(1 << 20);
    std::vector<Ref<IVCType>> values;
    while (values.size() < 16) {
        base::PoolScope step;
        IVCType* value;
        try {
            value = reader->Deserialize();
        } catch (const base::IVCException&) {
            break;
        }
        reader->Serialize(value);
        values.push_back(Ref<IVCType>::Retained(value));
    }
    reader->Flush();

    // What was written reads back as the same values.
    Ref<iotest::MemoryChannel> again(new iotest::MemoryChannel(output->output));
    Ref<iotest::MemoryChannel> sink(new iotest::MemoryChannel());
    io::Serializer* check = io::Serializer::Make(io::BufferedReader::Make(again, 64), io::BufferedWriter::Make(sink, 64));
    for (const Ref<IVCType>& value : values) {
        base::PoolScope step;
        IVCType* back = check->Deserialize(); // raises (and so fails the run) when the bytes do not read back
        if (!value->Equals(back) || !back->Equals(value) || value->Hash() != back->Hash()) {
            std::fprintf(stderr, "read back differs:\n%s\n%s\n", data::ToUTF8(util::DescribeForLog(value)).c_str(),
                         data::ToUTF8(util::DescribeForLog(back)).c_str());
            std::abort();
        }
    }
    return 0;
}
