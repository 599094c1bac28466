/*
 * Test harness that runs the command-line program as a child process inside a private folder tree
 * and reads back what it wrote. The constructor lays out the tree; Run builds the child's
 * environment so the platform folders, home and temp point into that tree, with values in fEnv
 * taking precedence, then forks, may switch to another user, execs the program and captures stdout
 * and stderr through files. UseAnotherUser and UseOwnUser change fUser or the common store's write
 * bit, which later Run calls see, so they must be called before the runs they should affect.
 * ReadFile, WriteFile and Exists are the file helpers the tests share.
 */
#include "CmdWorld.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

const char* const kResultType = "korvane.ossuan.suite.com.korvane.plugrove.cmd.result";

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened yields an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    // Missing parent folders are created, and an existing file is truncated.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    // The error_code overload makes an unreadable path count as absent instead of throwing.
    return fs::exists(path, ec);
}

CmdWorld::CmdWorld()
{
    for (const char* sub : {"roaming", "local", "common", "home", "tmp", "work"})
        fs::create_directories(fs::path(fRoot) / sub);
}

void CmdWorld::WriteStandardProducts() const
{
    WriteFile(ProductsFile(), R"JSON({"products":[
  {"name":"PGMT14","displayName":"Pagemont (ver 14.0)","family":"Pagemont"},
  {"name":"PGMT15","displayName":"Pagemont (ver 15.0)","family":"Pagemont"},
  {"name":"OTHERS","displayName":"Others","family":""},
  {"name":"CLCR2","displayName":"Calcara (ver 2.0)","family":"Calcara"}
]}
)JSON");
}

std::vector<std::string> CmdWorld::MailboxLines() const
{
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(MailboxFile()));
    // Lines come back without their newline; a missing mailbox file gives an empty list.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

CmdResult CmdWorld::Run(const std::vector<std::string>& args) const
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        // Inherited values for names the world sets itself are dropped, so the parent's folders,
        // mailbox or sign-in service never reach the program and each name appears only once.
        if (name.rfind("PLATFORM_", 0) == 0 || name.rfind("XDG_", 0) == 0 || name == "HOME" || name == "TMPDIR" ||
            name == "OSSUAN_MAILBOX" || name == "PLUGROVE_SIGNIN_SERVICE" || fEnv.count(name) ||
            name == "PLUGROVE_MAX_EXTRACTED_BYTES")
            continue;
        env.push_back(entry);
    }
    std::map<std::string, std::string> settings{{"PLATFORM_ROAMING_APPDATA", RoamingFolder()},
                                                {"PLATFORM_LOCAL_APPDATA", LocalFolder()},
                                                {"PLATFORM_COMMON_APPDATA", CommonFolder()},
                                                {"PLATFORM_PROGRAM_FILES", fRoot + "/programs"},
                                                {"PLATFORM_COMMON_FILES", fRoot + "/common-files"},
                                                {"HOME", fRoot + "/home"},
                                                {"TMPDIR", fRoot + "/tmp"}};
    if (fMailboxConfigured)
        settings["OSSUAN_MAILBOX"] = MailboxFile();
    // Entries in fEnv overwrite the defaults above, e.g. a test can point HOME elsewhere.
    for (const auto& [name, value] : fEnv)
        settings[name] = value;
    for (const auto& [name, value] : settings)
        env.push_back(name + "=" + value);

    std::vector<std::string> argv{PLUGROVE_CMD_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv, cenv;
    for (std::string& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (std::string& e : env)
        cenv.push_back(e.data());
    cenv.push_back(nullptr);

    const std::string caller = std::to_string(::getpid());
    // The output files are named after the calling process, so test processes sharing the root do
    // not overwrite each other's files.
    const std::string outPath = fRoot + "/stdout." + caller + ".txt", errPath = fRoot + "/stderr." + caller + ".txt";
    const uid_t user = fUser;
    pid_t pid = ::fork();
    if (pid == 0) {
        // The files are opened before the user switch, so the child keeps writing through these
        // descriptors even though the files belong to the parent's user with mode 0600.
        int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int in = ::open("/dev/null", O_RDONLY);
        // The working folder is work, so relative package paths such as "v1.vxq" resolve there.
        if (out < 0 || err < 0 || in < 0 || ::chdir((fRoot + "/work").c_str()) != 0)
            ::_exit(127);
        // Groups and group id must be dropped before setuid, since a process that is no longer
        // root cannot change them; the uid doubles as the gid.
        if (user != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0))
            ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(cargv[0], cargv.data(), cenv.data());
        ::_exit(127);
    }
    CmdResult result;
    int status = 0;
    // A failed fork or wait returns the result as default-constructed.
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return result;
    // A program killed by a signal is reported as 1000 plus the signal number, e.g. 1009 for
    // SIGKILL, which cannot clash with an exit status of 0 to 255.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return result;
}

bool CmdWorld::UseAnotherUser()
{
    std::error_code ec;
    // Without root no other user can be run, so the user is simulated by removing the owner's
    // write permission from the common store and its lock file; the loop stops at the first error.
    if (::geteuid() != 0) {
        for (const std::string& path : {CommonStore(), CommonStore() + "/.lock"})
            if (!ec)
                fs::permissions(path, fs::perms::owner_write, fs::perm_options::remove, ec);
        return !ec;
    }
    const uid_t user = 65534;
    // The root folder must be traversable by the other user, and only the per-user folders are
    // given to it, leaving the common store owned by root.
    if (::chmod(fRoot.c_str(), 0755) != 0)
        return false;
    for (const char* sub : {"roaming", "local", "home", "tmp", "work"}) {
        const fs::path folder = fs::path(fRoot) / sub;
        if (::chown(folder.c_str(), user, user) != 0)
            return false;
        for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (::lchown(it->path().c_str(), user, user) != 0)
                return false;
    }
    fUser = user;
    return !ec;
}

void CmdWorld::UseOwnUser()
{
    std::error_code ec;
    // This undoes the non-root simulation; for root, resetting fUser to 0 makes Run stop switching
    // users.
    if (::geteuid() != 0)
        for (const std::string& path : {CommonStore(), CommonStore() + "/.lock"})
            fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    fUser = 0;
}
