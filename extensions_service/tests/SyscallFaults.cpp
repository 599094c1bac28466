// korvane_syscall_faults [--refuse-noreplace] [--no-acls] PROGRAM [ARGUMENT...]: runs the program with a seccomp
// filter that makes system calls fail as some file systems fail them:
//   --refuse-noreplace  renameat2 with RENAME_NOREPLACE fails with EINVAL (NFS, some FUSE file systems);
//   --no-acls           setting extended attributes fails with EOPNOTSUPP (a file system that keeps no ACLs).
// Every other call passes. Exit code 125 when the filter cannot be set or the program cannot be started.
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__)
#define FAULTS_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define FAULTS_ARCH AUDIT_ARCH_AARCH64
#else
#error "no seccomp architecture for this platform"
#endif

namespace {

constexpr unsigned kRenameNoReplace = 1; // RENAME_NOREPLACE

sock_filter statement(unsigned short code, unsigned k)
{
    return BPF_STMT(code, k);
}

sock_filter jump(unsigned short code, unsigned k, unsigned char ifTrue, unsigned char ifFalse)
{
    return BPF_JUMP(code, k, ifTrue, ifFalse);
}

constexpr unsigned kAllow = SECCOMP_RET_ALLOW;

unsigned failWith(int error)
{
    return SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA);
}

} // namespace

int main(int argc, char** argv)
{
    bool refuseNoReplace = false;
    bool noAcls = false;
    int first = 1;
    for (; first < argc && std::strncmp(argv[first], "--", 2) == 0; ++first)
    {
        if (std::strcmp(argv[first], "--refuse-noreplace") == 0)
            refuseNoReplace = true;
        else if (std::strcmp(argv[first], "--no-acls") == 0)
            noAcls = true;
        else
        {
            std::fprintf(stderr, "korvane_syscall_faults: unknown option %s\n", argv[first]);
            return 125;
        }
    }
    if (first >= argc)
    {
        std::fputs("usage: korvane_syscall_faults [--refuse-noreplace] [--no-acls] PROGRAM [ARGUMENT...]\n", stderr);
        return 125;
    }

    std::vector<sock_filter> filter{
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        jump(BPF_JMP | BPF_JEQ | BPF_K, FAULTS_ARCH, 1, 0),
        statement(BPF_RET | BPF_K, kAllow),
        statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    if (refuseNoReplace)
    {
        // renameat2's flags are its fifth argument, whose low 32 bits come first on the little-endian
        // machines this builds for.
        filter.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 4));
        filter.push_back(statement(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + 4 * sizeof(__u64)));
        filter.push_back(jump(BPF_JMP | BPF_JSET | BPF_K, kRenameNoReplace, 0, 1));
        filter.push_back(statement(BPF_RET | BPF_K, failWith(EINVAL)));
        filter.push_back(statement(BPF_RET | BPF_K, kAllow));
    }
    if (noAcls)
        for (const long call : {SYS_setxattr, SYS_lsetxattr, SYS_fsetxattr})
        {
            filter.push_back(jump(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
            filter.push_back(statement(BPF_RET | BPF_K, failWith(EOPNOTSUPP)));
        }
    filter.push_back(statement(BPF_RET | BPF_K, kAllow));

    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
    {
        std::fprintf(stderr, "korvane_syscall_faults: cannot set the filter: %s\n", std::strerror(errno));
        return 125;
    }
    ::execv(argv[first], argv + first);
    std::fprintf(stderr, "korvane_syscall_faults: cannot start %s: %s\n", argv[first], std::strerror(errno));
    return 125;
}
