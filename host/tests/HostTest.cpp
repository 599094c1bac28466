#include "DocumentUtils.h"
#include "Host.h"
#include "ILibrary.h"
#include "ILibraryManager.h"
#include "ISelectionManager.h"
#include "ISelectionUtils.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "LibraryUtils.h"
#include "TableFixture.h"
#include "TableUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

/// Stops the host from a static destructor that runs after those of every static the host makes on
/// first use, as a benchmark's or a fixture's process-wide session does at exit.
struct StopAtExit
{
    ~StopAtExit()
    {
        Host::Stop();
        std::fprintf(stderr, "stopped cleanly\n");
    }
};

/// Runs a session that touches documents, libraries and the selection, leaves some of it open and leaves
/// the stopping to a static made before any of it.
[[noreturn]] void RunAndExitWithHostRunning()
{
    static testkit::TempFolder folder{"hoststop"};
    static StopAtExit stopper;
    Host::Start();
    static std::unique_ptr<testkit::TableFixture> kept =
        testkit::TableFixtureBuilder({{"H1", "H2"}, {"a", "b"}}).HeaderRows(1).Build();
    bool ok = false;
    {
        InterfacePtr<IDocument> open(DocumentUtils::NewDocument(PMString("Left open")));
        TableUtils::SetCellText(kept->Table(), GridAddress(1, 0), WideString("changed"));
        InterfacePtr<ISelectionUtils> utils(UtilsBoss::QueryUtils<ISelectionUtils>());
        InterfacePtr<ISelectionManager> active(utils ? utils->QueryActiveSelection() : nullptr);
        InterfacePtr<ILibraryManager> libraries(LibraryUtils::QueryLibraryManager());
        ILibrary* made = nullptr;
        ok = open && active && libraries && libraries->CreateLibrary(IDFile(folder.File("Kit.pglb")), &made) == kSuccess;
        InterfacePtr<ILibrary> library(made);
    }
    std::exit(ok ? 0 : 3);
}

TEST(HostTest, StopsFromAStaticDestructorAfterTheHostsOwnStatics)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: no host static is made yet
    EXPECT_EXIT(RunAndExitWithHostRunning(), ::testing::ExitedWithCode(0), "stopped cleanly");
}

} // namespace
