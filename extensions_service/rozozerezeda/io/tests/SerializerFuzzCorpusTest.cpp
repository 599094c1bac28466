// Runs the deserializer's fuzz target over the kept corpus and over seeded random and mutated streams,
// so that every build checks what the fuzzer found.
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// The target in SerializerFuzzTarget.cpp returns 0 or aborts the process, so an input that breaks
// the round trip ends the whole run instead of failing one expectation.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size);

namespace {

int RunInput(const std::string& input)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    // SERIALIZER_CORPUS_DIR comes from the build; a folder that cannot be opened gives an empty
    // list, which KeptCorpusRunsClean reports and MutatedStreamsRunClean answers with random
    // streams only. Skipping names that start with a dot drops . and .. as well.
    if (DIR* dir = ::opendir(SERIALIZER_CORPUS_DIR)) {
        while (dirent* entry = ::readdir(dir))
            if (entry->d_name[0] != '.')
                files.push_back(std::string(SERIALIZER_CORPUS_DIR) + "/" + entry->d_name);
        ::closedir(dir);
    }
    return files;
}

TEST(SerializerFuzzCorpusTest, KeptCorpusRunsClean)
{
    const std::vector<std::string> files = CorpusFiles();
    EXPECT_FALSE(files.empty());
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        EXPECT_EQ(RunInput(bytes.str()), 0) << file;
    }
}

TEST(SerializerFuzzCorpusTest, MutatedStreamsRunClean)
{
    // A fixed seed repeats the same rounds on each run, as long as the directory lists the corpus
    // files in the same order.
    std::mt19937 random(20240605);
    const std::vector<std::string> corpus = [] {
        std::vector<std::string> inputs;
        for (const std::string& file : CorpusFiles()) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            inputs.push_back(bytes.str());
        }
        return inputs;
    }();
    for (int round = 0; round < 3000; ++round) {
        std::string input;
        // Two rounds in three overwrite one to four bytes of a corpus file, keeping its length;
        // the other rounds, or every round when there is no corpus, make 0 to 95 random bytes.
        if (!corpus.empty() && round % 3 != 0) {
            input = corpus[random() % corpus.size()];
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits && !input.empty(); ++e)
                input[random() % input.size()] = static_cast<char>(random());
        } else {
            input.resize(random() % 96);
            for (char& c : input)
                c = static_cast<char>(random() % 4 == 0 ? random() % 10 : random()); // small ids are likely
        }
        ASSERT_EQ(RunInput(input), 0) << "round " << round;
    }
}

} // namespace
