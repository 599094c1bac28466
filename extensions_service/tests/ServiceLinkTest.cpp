// The file commands over the real socket against trees that another user controls: folders swapped for
// symbolic links while the service works in them, and links inside what it copies. The service runs as
// root here; the other user is a forked child that has become kNobody.
#include "ServiceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// Everything below a folder (links not followed): relative path → kind and content, to tell whether
/// anything in it changed.
std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it)
    {
        const std::string relative = fs::relative(it->path(), folder).string();
        if (it->is_symlink())
            entries[relative] = "link " + fs::read_symlink(it->path()).string();
        else if (it->is_directory())
            entries[relative] = "folder " + std::to_string(modeOf(it->path().string()));
        else
            entries[relative] = "file " + std::to_string(modeOf(it->path().string())) + " " + readFile(it->path());
    }
    return entries;
}

/// A child process running as kNobody: it runs `setUp` (which answers whether it could), says it is ready,
/// then runs `step` over and over as fast as it can, until it is stopped.
class NobodyProcess
{
public:
    NobodyProcess(const std::function<bool()>& setUp, const std::function<void()>& step)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        fPid = ::fork();
        if (fPid == 0)
        {
            ::close(ready[0]);
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(9);
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // after setuid, which clears it
            if (::getppid() == 1 || !setUp())
                ::_exit(0);
            (void)!::write(ready[1], "r", 1);
            ::close(ready[1]);
            for (;;)
                step();
        }
        ::close(ready[1]);
        char byte = 0;
        (void)!::read(ready[0], &byte, 1);
        ::close(ready[0]);
    }
    ~NobodyProcess()
    {
        if (fPid > 0)
        {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
        }
    }
    /// Stops the child (wherever it is) until resume.
    void pause()
    {
        ::kill(fPid, SIGSTOP);
        int status = 0;
        ::waitpid(fPid, &status, WUNTRACED);
    }
    void resume() { ::kill(fPid, SIGCONT); }
    NobodyProcess(const NobodyProcess&) = delete;
    NobodyProcess& operator=(const NobodyProcess&) = delete;

private:
    pid_t fPid = -1;
};

/// Swaps the entries of each pair (a folder of the user's own and a symbolic link of its own) with
/// renameat2's exchange, all pairs and then all back.
void swapPairs(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    for (int round = 0; round < 2; ++round) // all swapped, then all back
        for (const auto& pair : pairs)
            ::renameat2(AT_FDCWD, pair.first.c_str(), AT_FDCWD, pair.second.c_str(), RENAME_EXCHANGE);
}

/// A kNobody child that keeps swapping the pairs.
class LinkSwapper : public NobodyProcess
{
public:
    explicit LinkSwapper(const std::vector<std::pair<std::string, std::string>>& pairs)
        : NobodyProcess([pairs] { swapPairs(pairs); return true; }, [pairs] { swapPairs(pairs); })
    {
    }
};

/// What a staging swapper watches: the folder, and the inotify descriptor that reports what is made in it.
struct StagingWatch
{
    int folder = -1;
    int events = -1;
    std::size_t next = 0;
};

/// Exchanges each staging folder made since the last call with the next of the baits.
void swapNewStagingFolders(StagingWatch& watch, const std::vector<std::string>& baits)
{
    alignas(inotify_event) char buffer[4096];
    const ssize_t n = ::read(watch.events, buffer, sizeof buffer);
    for (ssize_t at = 0; at < n;)
    {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len == 0 || std::strncmp(event->name, ".korvane-copy-", 14) != 0)
            continue;
        const std::string& bait = baits[watch.next++ % baits.size()];
        ::renameat2(AT_FDCWD, bait.c_str(), watch.folder, event->name, RENAME_EXCHANGE);
    }
}

/// A kNobody child that, as soon as a staging folder is made in `folder`, exchanges it with the next of the
/// baits (entries of the same folder), which comes to stand under the name that the service is about to open.
class StagingSwapper : public NobodyProcess
{
public:
    StagingSwapper(const std::string& folder, const std::vector<std::string>& baits)
        : StagingSwapper(std::make_shared<StagingWatch>(), folder, baits)
    {
    }

private:
    StagingSwapper(const std::shared_ptr<StagingWatch>& watch, const std::string& folder,
                   const std::vector<std::string>& baits)
        : NobodyProcess(
              [watch, folder] {
                  watch->folder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
                  watch->events = ::inotify_init1(IN_CLOEXEC);
                  return watch->folder >= 0 && watch->events >= 0 &&
                         ::inotify_add_watch(watch->events, folder.c_str(), IN_CREATE) >= 0;
              },
              [watch, baits] { swapNewStagingFolders(*watch, baits); })
    {
    }
};

/// A user's tree ("user", owned by kNobody) beside a folder that only root may enter ("vault").
class ServiceLinkTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        if (!runsAsRoot())
            GTEST_SKIP() << "needs root to act as another user";
        ServiceTest::SetUp();
        tmp.makeFolder("vault", 0700);
        tmp.makeFolder("vault/out");
        tmp.writeFile("vault/out/inside", "root's");
        tmp.writeFile("vault/secret", "root's secret", 0644);
        tmp.makeFolder("user");
        giveToNobody(tmp / "user");
        vaultBefore = snapshot(tmp / "vault");
    }
    /// Makes a folder (with missing parents) in the user's tree, owned by kNobody.
    void makeUserFolder(const std::string& name)
    {
        tmp.makeFolder(name);
        for (fs::path p = name; !p.empty() && p != "user"; p = p.parent_path())
            giveToNobody(tmp / p.string());
    }
    void makeUserLink(const std::string& name, const std::string& target)
    {
        tmp.makeLink(name, target);
        giveToNobody(tmp / name);
    }
    Wire removeRequest(const std::string& p)
    {
        return args({{"srcPath", Wire::str(p)}, {"forceDelete", Wire::boolean(true)}});
    }
    Wire copyRequest(const std::string& from, const std::string& to)
    {
        return args({{"srcPath", Wire::str(from)}, {"destPath", Wire::str(to)}});
    }

    std::map<std::string, std::string> vaultBefore;
};

// Root copies into, makes folders in and deletes from a tree whose folder the user swaps for a link to
// the vault the whole time: nothing in the vault is ever written or removed.
TEST_F(ServiceLinkTest, SwappedDestinationFolderNeverLeadsOutOfTheTree)
{
    tmp.makeFolder("src/a");
    tmp.writeFile("src/a/one", "1");
    tmp.writeFile("src/two", "2");
    tmp.writeFile("file", "f");
    makeUserFolder("user/d");
    makeUserLink("user/lnk", tmp / "vault");
    auto client = connect();
    LinkSwapper swapper({{tmp / "user/d", tmp / "user/lnk"}});

    const std::vector<std::pair<std::string, Wire>> requests = {
        {"CopyFile", copyRequest(tmp / "src", tmp / "user/d/out")},
        {"CopyFile", copyRequest(tmp / "file", tmp / "user/d/out/inside")},
        {"CreateDirectory", path(tmp / "user/d/out/made")},
        {"DeleteFile", removeRequest(tmp / "user/d/out")},
    };
    // Some seconds of attempts, and more while none has got through (a preempted swapper can keep the link in
    // place for long on a busy machine).
    const RaceRounds rounds(40, 3.0);
    const RaceRounds untilOneGotThrough(40, 30.0);
    int done = 0;
    for (int attempt = 0; rounds.More(attempt) || (done == 0 && untilOneGotThrough.More(attempt)); ++attempt)
    {
        const auto& request = requests[static_cast<std::size_t>(attempt) % requests.size()];
        const Wire reply = client->request(request.first, request.second);
        ASSERT_EQ(reply.kind, Wire::kList) << reply.show();
        done += reply == ok(true);
        ASSERT_EQ(snapshot(tmp / "vault"), vaultBefore) << request.first << " at attempt " << attempt;
    }
    EXPECT_GT(done, 0) << "every request was refused: the swaps were never raced";
}

// A recursive delete whose subfolders the user swaps for links to the vault while the service walks them
// removes the links, never what they point to.
TEST_F(ServiceLinkTest, SwappedFolderInsideADeletedTreeNeverLeadsOutOfIt)
{
    constexpr int kFolders = 20;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < kFolders; ++i)
        pairs.emplace_back(tmp / ("user/t/s" + std::to_string(i)), tmp / ("user/lnk" + std::to_string(i)));
    makeUserFolder("user/t");
    auto client = connect();
    LinkSwapper swapper(pairs);
    const RaceRounds rounds(20, 3.0);
    for (int attempt = 0; rounds.More(attempt); ++attempt)
    {
        swapper.pause();
        for (int i = 0; i < kFolders; ++i)
        {
            const std::string folder = "user/t/s" + std::to_string(i);
            const std::string link = "user/lnk" + std::to_string(i);
            fs::remove_all(tmp / link);
            fs::remove_all(tmp / folder);
            makeUserLink(link, tmp / "vault/out");
            makeUserFolder(folder);
            tmp.writeFile(folder + "/f", "user's");
            giveToNobody(tmp / (folder + "/f"));
        }
        swapper.resume();
        const Wire reply = client->request("DeleteFile", removeRequest(tmp / "user/t"));
        ASSERT_EQ(reply.kind, Wire::kList) << reply.show();
        ASSERT_EQ(snapshot(tmp / "vault"), vaultBefore) << "at attempt " << attempt;
    }
}

// Links inside a tree that root copies are copied as links: the user gets no readable copy of what a link
// points to, and a folder that only its owner could enter stays so in the copy.
TEST_F(ServiceLinkTest, CopiesNeverFollowLinksNorOpenUpWhatTheSourceKeptClosed)
{
    makeUserFolder("user/src/sub");
    tmp.writeFile("user/src/plain", "user's", 0644);
    makeUserLink("user/src/toSecret", tmp / "vault/secret");
    makeUserLink("user/src/toVault", tmp / "vault");
    makeUserLink("user/src/sub/relative", "../plain");
    makeUserLink("user/topLink", tmp / "vault/secret");
    tmp.makeFolder("private", 0700);
    tmp.writeFile("private/doc", "private", 0644);
    auto client = connect();

    EXPECT_EQ(client->request("CopyFile", copyRequest(tmp / "user/src", tmp / "user/copy")), ok(true));
    EXPECT_EQ(readFile(tmp / "user/copy/plain"), "user's");
    for (const auto& [name, target] : std::vector<std::pair<std::string, std::string>>{
             {"toSecret", tmp / "vault/secret"}, {"toVault", tmp / "vault"}, {"sub/relative", "../plain"}})
    {
        ASSERT_TRUE(isLinkEntry(tmp / ("user/copy/" + name))) << name;
        EXPECT_EQ(fs::read_symlink(tmp / ("user/copy/" + name)).string(), target) << name;
    }
    const Wire topReply = client->request("CopyFile", copyRequest(tmp / "user/topLink", tmp / "user/topCopy"));
    EXPECT_TRUE(!entryExists(tmp / "user/topCopy") || isLinkEntry(tmp / "user/topCopy")) << topReply.show();

    EXPECT_EQ(client->request("CopyFile", copyRequest(tmp / "private", tmp / "user/privateCopy")), ok(true));
    EXPECT_EQ(readFile(tmp / "user/privateCopy/doc"), "private");

    // What the user can read: nothing of root's.
    std::vector<std::string> readable;
    runUnprivileged([&] {
        for (const std::string name : {"copy/toSecret", "copy/toVault/secret", "topCopy", "privateCopy/doc"})
        {
            const int fd = ::open((tmp / ("user/" + name)).c_str(), O_RDONLY);
            if (fd >= 0)
            {
                readable.push_back(name);
                ::close(fd);
            }
        }
    });
    EXPECT_EQ(readable, std::vector<std::string>{});
    EXPECT_EQ(snapshot(tmp / "vault"), vaultBefore);
}

/// Where each item below the folder is (links not followed), by its device and inode, with its status.
std::map<std::pair<dev_t, ino_t>, std::pair<std::string, struct stat>> itemsBelow(const std::string& folder)
{
    std::map<std::pair<dev_t, ino_t>, std::pair<std::string, struct stat>> items;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
         it.increment(error))
    {
        struct stat st;
        if (::lstat(it->path().c_str(), &st) == 0)
            items[{st.st_dev, st.st_ino}] = {it->path().string(), st};
    }
    return items;
}

/// The same, with the service on a file system that takes renameat2's RENAME_NOREPLACE (false) or refuses it
/// (true), where copies move into place by hard links and plain renames.
class ServiceRaceTest : public ServiceLinkTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ServiceLinkTest::SetUp();
        if (!IsSkipped() && GetParam())
            restartWith({}, withSyscallFaults({"--refuse-noreplace"}));
    }
};

INSTANTIATE_TEST_SUITE_P(RenameNoReplace, ServiceRaceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Refused" : "Taken";
                         });

/// One of root's items that the user swaps into a copy's way: a file holding "root's secret", or a folder, empty
/// or holding such a file as "secret"; found again by its identity wherever the swaps left it.
struct Bait
{
    enum Kind
    {
        kFile,
        kEmptyFolder,
        kFolderWithAFile,
    };
    std::string home;
    Kind kind;
    mode_t mode;
    std::pair<dev_t, ino_t> identity{};

    /// Makes it at home, root's, and notes its identity.
    ::testing::AssertionResult make()
    {
        if (kind != kFile && ::mkdir(home.c_str(), 0700) != 0)
            return ::testing::AssertionFailure() << "cannot make " << home;
        if (kind != kEmptyFolder)
        {
            const std::string file = kind == kFile ? home : home + "/secret";
            std::ofstream(file) << "root's secret";
            ::chmod(file.c_str(), 0600);
        }
        struct stat st;
        if (::chmod(home.c_str(), mode) != 0 || ::lstat(home.c_str(), &st) != 0)
            return ::testing::AssertionFailure() << "cannot make " << home;
        identity = {st.st_dev, st.st_ino};
        return ::testing::AssertionSuccess();
    }
};

/// Whether each bait, wherever below `top` the swaps left it, is still there as root's (owner and group), with
/// its mode and content; then puts each back home, in their order, counting in `moved` those found elsewhere.
::testing::AssertionResult keptAndSentHome(const std::string& top, const std::vector<Bait>& baits, int& moved)
{
    const auto items = itemsBelow(top);
    for (const Bait& bait : baits)
    {
        const auto found = items.find(bait.identity);
        if (found == items.end())
            return ::testing::AssertionFailure() << bait.home << " is gone";
        const auto& [at, st] = found->second;
        if (st.st_uid != 0 || st.st_gid != 0 || (st.st_mode & 07777) != bait.mode)
            return ::testing::AssertionFailure() << bait.home << " found at " << at << " as " << st.st_uid << ":"
                                                 << st.st_gid << " mode " << std::oct << (st.st_mode & 07777);
        if (bait.kind != Bait::kEmptyFolder &&
            readFile(bait.kind == Bait::kFile ? at : at + "/secret") != "root's secret")
            return ::testing::AssertionFailure() << bait.home << " found at " << at << " lost its content";
    }
    for (const Bait& bait : baits)
    {
        const std::string& at = items.at(bait.identity).first;
        if (at == bait.home)
            continue;
        ++moved;
        const int back = entryExists(bait.home)
                             ? ::renameat2(AT_FDCWD, at.c_str(), AT_FDCWD, bait.home.c_str(), RENAME_EXCHANGE)
                             : ::rename(at.c_str(), bait.home.c_str());
        if (back != 0)
            return ::testing::AssertionFailure() << bait.home << " cannot go back from " << at;
    }
    return ::testing::AssertionSuccess();
}

// Root copies a user's tree (the user's folders, files and links) into the user's own folder while the user
// keeps exchanging root's private files and folders, left in that folder, with every name the copy makes.
// Root's items never change owner, group or mode, so the user never gets to read them.
TEST_P(ServiceRaceTest, RootsItemsSwappedIntoACopyKeepTheirOwnerAndMode)
{
    makeUserFolder("user/src/d");
    makeUserFolder("user/dst");
    for (const std::string name : {"user/src/f", "user/src/d/g"})
    {
        tmp.writeFile(name, "user's", 0644);
        giveToNobody(tmp / name);
    }
    // Root's items, each with a name of the copy to be exchanged with (innermost first).
    std::vector<std::pair<Bait, std::string>> named = {{{tmp / "user/rootG", Bait::kFile, 0600}, "user/dst/copy/d/g"},
                                                       {{tmp / "user/rootD", Bait::kFolderWithAFile, 0700}, "user/dst/copy/d"},
                                                       {{tmp / "user/rootF", Bait::kFile, 0600}, "user/dst/copy/f"}};
    for (int i = 0; i < 4; ++i) // links, the names most often exposed
    {
        const std::string link = "l" + std::to_string(i);
        makeUserLink("user/src/" + link, "f");
        makeUserLink("user/src/d/" + link, "g");
        named.insert(named.begin(), {{{tmp / ("user/root" + link), Bait::kFile, 0600}, "user/dst/copy/" + link},
                                     {{tmp / ("user/rootD" + link), Bait::kFile, 0600}, "user/dst/copy/d/" + link}});
    }
    named.push_back({{tmp / "user/rootCopy", Bait::kFolderWithAFile, 0700}, "user/dst/copy"});
    std::vector<Bait> baits;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto& [bait, name] : named)
    {
        ASSERT_TRUE(bait.make());
        baits.push_back(bait);
        pairs.emplace_back(bait.home, tmp / name);
    }
    auto client = connect();
    LinkSwapper swapper(pairs);

    const RaceRounds rounds(30, 4.0);
    int done = 0;
    int moved = 0;
    for (int round = 0; rounds.More(round); ++round)
    {
        const Wire reply = client->request("CopyFile", copyRequest(tmp / "user/src", tmp / "user/dst/copy"));
        ASSERT_EQ(reply.kind, Wire::kList) << reply.show();
        done += reply == ok(true);
        swapper.pause();
        ASSERT_TRUE(keptAndSentHome(tmp / "user", baits, moved)) << "at round " << round;
        for (const auto& entry : fs::directory_iterator(tmp / "user/dst"))
            fs::remove_all(entry.path());
        swapper.resume();
    }
    EXPECT_GT(done, 0) << "every copy failed: the exchanges were never raced";
}

// The user exchanges root's folders (an empty one, and one holding a file), left in the user's folder, with
// each staging folder that a copy into that folder makes, as soon as it is made: what stands under the staging
// folder's name when the service opens it is refused unless it is the folder made, and root's folders are never
// changed (mode, content) nor removed.
//
// One removal is let pass: Linux removes a folder by its name only, so an empty folder exchanged for the
// emptied staging folder between the service's last look at that name and its removal goes instead. Only an
// empty folder can, and only one in a folder the user may change, which the user could remove itself; the
// empty bait is then made anew. That no copy takes such a folder as its staging folder is shown, without a
// race, by TreeCopy's test of what is swapped in for a staging folder.
TEST_F(ServiceLinkTest, FoldersSwappedInForAStagingFolderAreLeftAsTheyWere)
{
    makeUserFolder("user/src/d");
    tmp.writeFile("user/src/d/f", "user's", 0644);
    giveToNobody(tmp / "user/src/d/f");
    makeUserFolder("user/dst");
    std::vector<Bait> baits = {{tmp / "user/dst/rootEmpty", Bait::kEmptyFolder, 0755},
                               {tmp / "user/dst/rootFull", Bait::kFolderWithAFile, 0755}};
    std::vector<std::string> homes;
    for (Bait& bait : baits)
    {
        ASSERT_TRUE(bait.make());
        homes.push_back(bait.home);
    }
    auto client = connect();
    StagingSwapper swapper(tmp / "user/dst", homes);

    const RaceRounds rounds(40, 4.0);
    const RaceRounds untilSwapped(40, 30.0);
    int swapped = 0;
    for (int round = 0; rounds.More(round) || (swapped == 0 && untilSwapped.More(round)); ++round)
    {
        const Wire reply = client->request("CopyFile", copyRequest(tmp / "user/src", tmp / "user/dst/copy"));
        ASSERT_EQ(reply.kind, Wire::kList) << reply.show();
        swapper.pause();
        Bait& empty = baits[0];
        if (itemsBelow(tmp / "user/dst").count(empty.identity) == 0)
        {
            fs::remove_all(empty.home); // the staging folder it was exchanged for, if it stands there
            ASSERT_TRUE(empty.make());
            ++swapped;
        }
        ASSERT_TRUE(keptAndSentHome(tmp / "user/dst", baits, swapped)) << "at round " << round;
        for (const auto& entry : fs::directory_iterator(tmp / "user/dst"))
            if (std::find(homes.begin(), homes.end(), entry.path().string()) == homes.end())
                fs::remove_all(entry.path());
        swapper.resume();
    }
    EXPECT_GT(swapped, 0) << "no staging folder was ever swapped";
}

// The user's folder has a default ACL that grants the user everything, and a source's own ACL denies the group
// that owns it: no copy that root makes there gives the user, or a group, more than its source did, and a
// copy keeps what its source's ACL granted.
TEST_F(ServiceLinkTest, CopiesNeverGrantMoreThanTheirSourcesAllowed)
{
    const std::string everything =
        aclValue({{kOwner, 7}, {kUser, 7, kNobody}, {kOwningGroup, 7}, {kMask, 7}, {kOthers, 7}});
    if (::setxattr((tmp / "user").c_str(), "system.posix_acl_default", everything.data(), everything.size(), 0) != 0)
        GTEST_SKIP() << "the file system of " << tmp.path() << " keeps no ACLs: " << std::strerror(errno);
    constexpr gid_t kShadowLike = 42;
    tmp.writeFile("shadow", "root's secret", 0640);
    tmp.makeFolder("private", 0750);
    tmp.writeFile("private/shadow", "root's secret", 0640);
    for (const char* name : {"shadow", "private", "private/shadow"})
        ASSERT_EQ(::lchown((tmp / name).c_str(), 0, kShadowLike), 0);
    // Read by their owner and by user 1, never by their own group (kNobody's group); the copy of the folder
    // is its owner's to fill.
    tmp.writeFile("denied", "root's secret", 0640);
    tmp.makeFolder("deniedFolder", 0750);
    const std::string denying = aclValue({{kOwner, 6}, {kUser, 4, 1}, {kOwningGroup, 0}, {kMask, 4}, {kOthers, 0}});
    const std::string denyingFolder =
        aclValue({{kOwner, 5}, {kUser, 5, 1}, {kOwningGroup, 0}, {kMask, 5}, {kOthers, 0}});
    for (const auto& [name, acl] :
         {std::pair<std::string, std::string>{"denied", denying}, {"deniedFolder", denyingFolder}})
    {
        ASSERT_EQ(::lchown((tmp / name).c_str(), 0, kNobody), 0);
        ASSERT_EQ(::setxattr((tmp / name).c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0);
    }
    auto client = connect();

    for (const std::string name : {"shadow", "private", "denied", "deniedFolder"})
        EXPECT_EQ(client->request("CopyFile", copyRequest(tmp / name, tmp / ("user/" + name))), ok(true)) << name;
    EXPECT_EQ(aclOf(tmp / "user/denied", "access"), denying);
    EXPECT_EQ(aclOf(tmp / "user/deniedFolder", "access"),
              aclValue({{kOwner, 7}, {kUser, 5, 1}, {kOwningGroup, 0}, {kMask, 5}, {kOthers, 0}}));
    for (const std::string name : {"shadow", "private", "private/shadow"})
        EXPECT_EQ(aclOf(tmp / ("user/" + name), "access"), "") << name;
    EXPECT_EQ(aclOf(tmp / "user/private", "default"), "");
    std::vector<std::string> readable;
    runUnprivileged([&] {
        for (const std::string name : {"shadow", "private", "private/shadow", "denied", "deniedFolder"})
        {
            const int fd = ::open((tmp / ("user/" + name)).c_str(), O_RDONLY);
            if (fd >= 0)
            {
                readable.push_back(name);
                ::close(fd);
            }
        }
    });
    EXPECT_EQ(readable, std::vector<std::string>{});
    EXPECT_EQ(readFile(tmp / "user/private/shadow"), "root's secret");
}

} // namespace
