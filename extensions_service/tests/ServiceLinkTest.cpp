// The file commands over the real socket against trees that another user controls: folders swapped for
// symbolic links while the service works in them, and links inside what it copies. The service runs as
// root here; the other user is a forked child that has become kNobody.
#include "ServiceFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <stdio.h>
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

/// A child process running as kNobody that swaps the entries of each pair (a folder of its own and a
/// symbolic link of its own) with renameat2's exchange, all pairs and then all back, as fast as it can,
/// until it is stopped.
class LinkSwapper
{
public:
    explicit LinkSwapper(std::vector<std::pair<std::string, std::string>> pairs)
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
            if (::getppid() == 1)
                ::_exit(0);
            for (bool first = true;; first = false)
            {
                for (int round = 0; round < 2; ++round) // all swapped, then all back
                    for (const auto& pair : pairs)
                        ::renameat2(AT_FDCWD, pair.first.c_str(), AT_FDCWD, pair.second.c_str(), RENAME_EXCHANGE);
                if (first)
                {
                    (void)!::write(ready[1], "r", 1);
                    ::close(ready[1]);
                }
            }
        }
        ::close(ready[1]);
        char byte = 0;
        (void)!::read(ready[0], &byte, 1);
        ::close(ready[0]);
    }
    ~LinkSwapper()
    {
        if (fPid > 0)
        {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
        }
    }
    /// Stops the swapping (wherever the child is) until resume.
    void pause()
    {
        ::kill(fPid, SIGSTOP);
        int status = 0;
        ::waitpid(fPid, &status, WUNTRACED);
    }
    void resume() { ::kill(fPid, SIGCONT); }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

private:
    pid_t fPid = -1;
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
    // At least 300 attempts, and more while none has got through (a preempted swapper can keep the link in
    // place for long on a busy machine).
    int done = 0;
    for (int attempt = 0; (attempt < 300 || done == 0) && attempt < 20000; ++attempt)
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
    for (int attempt = 0; attempt < 300; ++attempt)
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

// Root copies a user's tree (the user's folders, files and links) into the user's own folder while the user
// keeps exchanging root's private files and folders, left in that folder, with every name the copy makes.
// Root's items never change owner, group or mode, so the user never gets to read them.
TEST_F(ServiceLinkTest, RootsItemsSwappedIntoACopyKeepTheirOwnerAndMode)
{
    makeUserFolder("user/src/d");
    makeUserFolder("user/dst");
    for (const std::string name : {"user/src/f", "user/src/d/g"})
    {
        tmp.writeFile(name, "user's", 0644);
        giveToNobody(tmp / name);
    }
    // Root's items, each with a name of the copy to be exchanged with (innermost first).
    struct Bait
    {
        std::string home;
        std::string name;
        bool folder;
        std::pair<dev_t, ino_t> identity;
    };
    std::vector<Bait> baits = {{"user/rootG", "user/dst/copy/d/g", false, {}},
                               {"user/rootD", "user/dst/copy/d", true, {}},
                               {"user/rootF", "user/dst/copy/f", false, {}}};
    for (int i = 0; i < 4; ++i) // links, the names most often exposed
    {
        const std::string link = "l" + std::to_string(i);
        makeUserLink("user/src/" + link, "f");
        makeUserLink("user/src/d/" + link, "g");
        baits.insert(baits.begin(), {{"user/root" + link, "user/dst/copy/" + link, false, {}},
                                     {"user/rootD" + link, "user/dst/copy/d/" + link, false, {}}});
    }
    baits.push_back({"user/rootCopy", "user/dst/copy", true, {}});
    std::vector<std::pair<std::string, std::string>> pairs;
    for (Bait& bait : baits)
    {
        if (bait.folder)
        {
            tmp.makeFolder(bait.home, 0700);
            tmp.writeFile(bait.home + "/secret", "root's secret", 0600);
        }
        else
        {
            tmp.writeFile(bait.home, "root's secret", 0600);
        }
        struct stat st;
        ASSERT_EQ(::lstat((tmp / bait.home).c_str(), &st), 0);
        bait.identity = {st.st_dev, st.st_ino};
        pairs.emplace_back(tmp / bait.home, tmp / bait.name);
    }
    auto client = connect();
    LinkSwapper swapper(pairs);

    const int rounds = kSanitized ? 300 : 1000;
    int done = 0;
    for (int round = 0; round < rounds; ++round)
    {
        const Wire reply = client->request("CopyFile", copyRequest(tmp / "user/src", tmp / "user/dst/copy"));
        ASSERT_EQ(reply.kind, Wire::kList) << reply.show();
        done += reply == ok(true);
        swapper.pause();
        // Each of root's items, wherever the exchanges left it, is still root's alone; then it goes home.
        const auto items = itemsBelow(tmp / "user");
        for (const Bait& bait : baits)
        {
            const auto found = items.find(bait.identity);
            ASSERT_NE(found, items.end()) << bait.home << " is gone at round " << round;
            const auto& [at, st] = found->second;
            ASSERT_EQ(st.st_uid, 0u) << bait.home << " found at " << at << " at round " << round;
            ASSERT_EQ(st.st_gid, 0u) << bait.home << " found at " << at << " at round " << round;
            ASSERT_EQ(st.st_mode & 07777, bait.folder ? 0700u : 0600u) << bait.home << " at round " << round;
        }
        for (const Bait& bait : baits) // innermost first, so that the paths found still hold
        {
            const std::string& at = items.at(bait.identity).first;
            if (at != tmp / bait.home)
            {
                ASSERT_EQ(::renameat2(AT_FDCWD, at.c_str(), AT_FDCWD, (tmp / bait.home).c_str(), RENAME_EXCHANGE), 0)
                    << bait.home << " at " << at;
            }
        }
        for (const auto& entry : fs::directory_iterator(tmp / "user/dst"))
            fs::remove_all(entry.path());
        swapper.resume();
    }
    EXPECT_GT(done, 0) << "every copy failed: the exchanges were never raced";
}

/// A POSIX ACL as the kernel keeps it in its extended attribute: a version, then entries of tag, permissions and
/// id in the order of their tags.
enum AclTag : uint16_t
{
    kOwner = 0x01,
    kUser = 0x02,
    kOwningGroup = 0x04,
    kMask = 0x10,
    kOthers = 0x20,
};

struct AclEntry
{
    AclTag tag;
    uint16_t permissions;
    uint32_t id = ~0u;
};

std::string aclValue(std::initializer_list<AclEntry> entries)
{
    std::string value;
    const auto put = [&value](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            value.push_back(static_cast<char>(v >> (8 * i)));
    };
    put(2, 4);
    for (const AclEntry& entry : entries)
    {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return value;
}

/// The ACL attribute of the item ("access" or "default"), empty when it has none.
std::string aclOf(const std::string& item, const char* kind)
{
    const std::string name = std::string("system.posix_acl_") + kind;
    char value[512];
    const ssize_t n = ::lgetxattr(item.c_str(), name.c_str(), value, sizeof value);
    return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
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
