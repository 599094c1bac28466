// The creation mask that copies apply: read once it can be, and read again after a read that failed.
#include "CreationMask.h"

#include <Poco/Exception.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

/// In a process of its own (the mask, once read, is kept for the process), with the mask 077: reads the
/// mask with no descriptor free, then with descriptors free again. Exits with 0 when, read at start with
/// `keptAtStart`, the mask is known without a descriptor, and otherwise the read without one fails and the
/// next one gives the real mask.
void readWithoutAndWithDescriptors(bool keptAtStart)
{
    ::umask(077);
    if (keptAtStart)
        fileops::keepCreationMask();
    const rlimit few{64, 64};
    if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
        std::_Exit(2);
    std::vector<int> held;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        held.push_back(fd);
    int withoutDescriptor = -1;
    try
    {
        withoutDescriptor = static_cast<int>(fileops::creationMask());
    }
    catch (const Poco::Exception&)
    {
    }
    for (int fd : held)
        ::close(fd);
    if (withoutDescriptor != (keptAtStart ? 077 : -1))
        std::_Exit(3);
    std::_Exit(fileops::creationMask() == 077 && ::umask(0) == 077 ? 0 : 4);
}

TEST(CreationMaskTest, AFailedReadIsTriedAgainAndAKeptMaskNeedsNoDescriptor)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    for (bool keptAtStart : {false, true})
        EXPECT_EXIT(readWithoutAndWithDescriptors(keptAtStart), ::testing::ExitedWithCode(0), "") << keptAtStart;
}

} // namespace
