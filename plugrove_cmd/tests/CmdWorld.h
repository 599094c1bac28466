#pragma once
#include "TempFolder.h"

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

/// What a run of the program gave.
struct CmdResult
{
    std::string out;
    std::string err;
    int exitCode = -1;
};

/// A temporary world for PlugroveCmd: every known folder, the temporary folder and the mailbox of the result
/// messages lie in a fresh folder that is deleted afterwards.
class CmdWorld
{
public:
    CmdWorld();
    CmdWorld(const CmdWorld&) = delete;
    CmdWorld& operator=(const CmdWorld&) = delete;

    /// Runs the program with the arguments (without the program name) in the world's folder. Processes
    /// forked from the test may run it at the same time.
    CmdResult Run(const std::vector<std::string>& args) const;

    /// Later runs are made as another user (uid and gid 65534) when the test runs as root: the world's
    /// per-user folders become that user's, the rest stays root's and readable. Without root, runs stay
    /// the test's own, and the store for all users and its lock file lose their write rights instead, so
    /// that runs may read that store but not change it. False when neither can be done.
    bool UseAnotherUser();
    /// Later runs are the test's own again, with the rights UseAnotherUser took back.
    void UseOwnUser();

    /// Sets a variable of the program's environment for later runs, also one the world sets itself.
    void SetEnv(const std::string& name, const std::string& value) { fEnv[name] = value; }

    /// Whether the result messages go to a mailbox (on by default).
    void SetMailboxConfigured(bool configured) { fMailboxConfigured = configured; }

    const std::string& Root() const { return fRoot; }
    std::string RoamingFolder() const { return fRoot + "/roaming"; }
    std::string LocalFolder() const { return fRoot + "/local"; }
    std::string CommonFolder() const { return fRoot + "/common"; }
    std::string LogFolder() const { return RoamingFolder() + "/Korvane/Plugrove Nb/Log"; }
    std::string UserStore() const { return LocalFolder() + "/Korvane/Plugrove Nb/Extensions"; }
    std::string CommonStore() const { return CommonFolder() + "/Korvane/Plugrove Nb/Extensions"; }
    std::string UpdatesFolder() const { return CommonFolder() + "/Korvane/Plugrove Nb/Updates"; }
    std::string ProductsFile() const { return CommonFolder() + "/Korvane/Plugrove Nb/Products.json"; }
    std::string MailboxFile() const { return fRoot + "/mailbox.txt"; }

    /// Products "Pagemont (ver 14.0)" (PGMT14), "Pagemont (ver 15.0)" (PGMT15), "Others" (OTHERS)
    /// and "Calcara (ver 2.0)" (CLCR2).
    void WriteStandardProducts() const;
    /// The mailbox's lines (empty when nothing was sent).
    std::vector<std::string> MailboxLines() const;

private:
    testkit::TempFolder fFolder{"pgcmd"};
    std::string fRoot = fFolder.Path();
    bool fMailboxConfigured = true;
    uid_t fUser = 0; ///< 0: runs as the test itself
    std::map<std::string, std::string> fEnv;
};

/// Reads a whole file; empty when missing.
std::string ReadFile(const std::string& path);
/// Writes a file, creating its folders.
void WriteFile(const std::string& path, const std::string& text);
bool Exists(const std::string& path);

/// The message type of the command line's results.
extern const char* const kResultType;
