// The deserializer under random input: every value it accepts must write out and read back, and
// nothing it refuses may crash, leak or raise anything but a library exception.
#include <cstddef>
#include <cstdint>
#include <string>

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
    int values = 0;
    for (; values < 16; ++values) {
        base::PoolScope step;
        IVCType* value;
        try {
            value = reader->Deserialize();
        } catch (const base::IVCException&) {
            break;
        }
        reader->Serialize(value);
    }
    reader->Flush();

    // What was written reads back as the same number of values.
    Ref<iotest::MemoryChannel> again(new iotest::MemoryChannel(output->output));
    Ref<iotest::MemoryChannel> sink(new iotest::MemoryChannel());
    io::Serializer* check = io::Serializer::Make(io::BufferedReader::Make(again, 64), io::BufferedWriter::Make(sink, 64));
    for (int i = 0; i < values; ++i) {
        base::PoolScope step;
        (void)check->Deserialize(); // raises (and so fails the run) when the written bytes do not read back
    }
    return 0;
}
