// The depth limit of tree walks, at its boundary, for each walk that keeps it: the depth check, the copy and
// the removal.
#include "PathWalk.h"
#include "ServiceFiles.h"
#include "TreeCopy.h"
#include "TreeRemoval.h"
#include "TreeWalk.h"

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr int kLimit = 6;

/// Makes `levels` nested folders "d" below the folder `top` (made too), with a file in the deepest.
void makeChain(const TempFolder& tmp, const std::string& top, int levels)
{
    std::string path = top;
    for (int i = 0; i < levels; ++i)
        path += "/d";
    tmp.makeFolder(path);
    tmp.writeFile(path + "/f", "bottom");
}

class TreeWalkTest : public ::testing::Test
{
protected:
    void SetUp() override { fileops::setMaxTreeDepth(kLimit); }
    void TearDown() override { fileops::setMaxTreeDepth(fileops::kDefaultMaxTreeDepth); }
    TempFolder tmp;
};

// A tree exactly as deep as the limit is walked whole by each operation; one level more is refused before
// anything is made or removed.
TEST_F(TreeWalkTest, TreesAsDeepAsTheLimitAreWalkedAndOneLevelMoreIsRefused)
{
    struct Operation
    {
        const char* name;
        std::function<void(const std::string& top)> run;
        /// The depth found below the top and below its copy afterwards, when the walk went through.
        int topAfter;
        int copyAfter;
    };
    const Operation operations[] = {
        {"depth check",
         [&](const std::string& top) {
             fileops::checkTreeDepth(fileops::openFolder(tmp.path()).get(), "t", top);
         },
         kLimit, -1},
        {"copy", [&](const std::string& top) { fileops::copyTree(top, tmp / "copy"); }, kLimit, kLimit},
        {"removal",
         [&](const std::string& top) {
             fileops::removeEntry(fileops::openFolder(tmp.path()).get(), "t", top, false);
         },
         -1, -1},
    };
    for (const Operation& operation : operations)
    {
        makeChain(tmp, "t", kLimit);
        EXPECT_NO_THROW(operation.run(tmp / "t")) << operation.name;
        EXPECT_EQ(depthBelow(tmp / "t"), operation.topAfter) << operation.name;
        EXPECT_EQ(depthBelow(tmp / "copy"), operation.copyAfter) << operation.name;
        if (operation.copyAfter > 0)
        {
            EXPECT_EQ(readFile(tmp / "copy/d/d/d/d/d/d/f"), "bottom");
        }
        fileops::removeEntry(fileops::openFolder(tmp.path()).get(), "t", tmp / "t", false);
        fileops::removeEntry(fileops::openFolder(tmp.path()).get(), "copy", tmp / "copy", false);

        makeChain(tmp, "t", kLimit + 1);
        EXPECT_THROW(operation.run(tmp / "t"), Poco::FileException) << operation.name;
        EXPECT_EQ(depthBelow(tmp / "t"), kLimit + 1) << operation.name;
        EXPECT_EQ(readFile(tmp / "t/d/d/d/d/d/d/d/f"), "bottom") << operation.name;
        EXPECT_FALSE(entryExists(tmp / "copy")) << operation.name;
        fileops::setMaxTreeDepth(kLimit + 1);
        fileops::removeEntry(fileops::openFolder(tmp.path()).get(), "t", tmp / "t", false);
        fileops::setMaxTreeDepth(kLimit);
    }
}

} // namespace
