// Runs the package reader's fuzz target over the kept corpus and over seeded mutations of it, so that
// every build checks what the fuzzer found.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size);

namespace {

int RunInput(const std::string& input)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

std::vector<std::string> Corpus()
{
    std::vector<std::string> inputs;
    if (DIR* dir = ::opendir(PACKAGE_CORPUS_DIR)) {
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream in(std::string(PACKAGE_CORPUS_DIR) + "/" + entry->d_name, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            inputs.push_back(bytes.str());
        }
        ::closedir(dir);
    }
    return inputs;
}

TEST(PackageFuzzCorpusTest, KeptCorpusRunsClean)
{
    const std::vector<std::string> corpus = Corpus();
    EXPECT_GE(corpus.size(), 10u);
    for (const std::string& input : corpus)
        EXPECT_EQ(RunInput(input), 0);
}

// Byte edits, truncations and splices of kept packages: the edits land in headers, sizes and
// deflate streams alike.
TEST(PackageFuzzCorpusTest, MutatedPackagesRunClean)
{
    const std::vector<std::string> corpus = Corpus();
    ASSERT_FALSE(corpus.empty());
    std::mt19937 random(20261212);
    for (int round = 0; round < 20000; ++round) {
        std::string input = corpus[random() % corpus.size()];
        switch (round % 4) {
        case 0:
        case 1: {
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits && !input.empty(); ++e)
                input[random() % input.size()] = static_cast<char>(random());
            break;
        }
        case 2:
            input.resize(random() % (input.size() + 1));
            break;
        default: {
            const std::string& other = corpus[random() % corpus.size()];
            const size_t at = random() % (input.size() + 1);
            input.insert(at, other.substr(random() % (other.size() + 1), 64));
            break;
        }
        }
        ASSERT_EQ(RunInput(input), 0) << "round " << round;
    }
}

} // namespace
