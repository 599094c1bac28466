/*
 * Checks the Calcenza sorting options: that the module's implementations are registered and bound
 * to the expected bosses and interfaces, how the session's sorting data stores values, how the
 * set-sorting-data command copies options in and undoes, and what the persistent form carries.
 * Options go in through StoreOptions and are read back through SessionOptions, which tests query
 * again after an undo or a load. The Values helper flattens the persisted values into one vector,
 * so a whole state can be compared at once.
 */
#include "CalcenzaSortTestSupport.h"

#include "BossObject.h"
#include "ObjectModel.h"
#include "PersistUtils.h"
#include "SelectionIDs.h"

#include <algorithm>

namespace {

// The order is fixed, and every expected vector in this file follows it: three key columns, then
// three key orders, then three key types, then scope and case sensitivity. The language index is
// not among them. For keys {3,1,1},{0,0,0},{2,0,0} the helper gives 3,0,2, 1,0,0, 1,0,0.
std::vector<int32> Values(const ICalcenzaSortingData* d)
{
    return {d->GetKey1Column(), d->GetKey2Column(), d->GetKey3Column(), d->GetKey1Order(), d->GetKey2Order(),
            d->GetKey3Order(),  d->GetKey1Type(),   d->GetKey2Type(),   d->GetKey3Type(),  d->GetScope(),
            d->GetCaseSensitive()};
}

TEST_F(CalcenzaSortTest, RegistersTheSortingImplementationsOnTheirBosses)
{
    const auto impls = ObjectModel::Instance().RegisteredBy(PluginID(kCalcenzaPluginID));
    // Each implementation must appear among those the plugin registered. A failure prints the
    // missing ID in hex.
    for (uint32 id : {kCalcenzaSetSortingDataCmdImpl, kCalcenzaSetSortingDataImpl, kCalcenzaSortingDataPersistImpl,
                      kCalcenzaSortUtilsImpl, kCalcenzaSortingCmdImpl, kCalcenzaSortingCmdDataImpl,
                      kCalcenzaSuiteASBImpl, kCalcenzaSuiteTableCSBImpl, kCalcenzaSuiteTextCSBImpl,
                      kCalcenzaSuiteTableCSBSelectionExtImpl, kCalcenzaSuiteTextCSBSelectionExtImpl})
        EXPECT_NE(std::find(impls.begin(), impls.end(), ImplementationID(id)), impls.end()) << std::hex << id;

    // Each row names a class, an interface and the implementation the object model must resolve
    // for that pair. The two selection-extension rows derive their interface ID from
    // IID_ICALCENZASUITE through SelectionExtensionIID.
    struct Binding
    {
        uint32 cls, iid, impl;
    } bindings[] = {
        {kCalcenzaSetSortingDataCmdBoss, IID_ICOMMAND, kCalcenzaSetSortingDataCmdImpl},
        {kCalcenzaSetSortingDataCmdBoss, IID_ICALCENZASORTINGDATA, kCalcenzaSetSortingDataImpl},
        {kCalcenzaSortingCmdBoss, IID_ICOMMAND, kCalcenzaSortingCmdImpl},
        {kCalcenzaSortingCmdBoss, IID_ICALCENZASORTINGCMDDATA, kCalcenzaSortingCmdDataImpl},
        {kUtilsBoss, IID_ICALCENZASORTUTILS, kCalcenzaSortUtilsImpl},
        {kWorkspaceBoss, IID_ICALCENZASORTINGDATA, kCalcenzaSortingDataPersistImpl},
        {kAbstractSelectionBoss, IID_ICALCENZASUITE, kCalcenzaSuiteASBImpl},
        {kTableSelectionBoss, IID_ICALCENZASUITE, kCalcenzaSuiteTableCSBImpl},
        {kTextSelectionBoss, IID_ICALCENZASUITE, kCalcenzaSuiteTextCSBImpl},
        {kTableSelectionBoss, SelectionExtensionIID(PMIID(IID_ICALCENZASUITE)).Get(),
         kCalcenzaSuiteTableCSBSelectionExtImpl},
        {kTextSelectionBoss, SelectionExtensionIID(PMIID(IID_ICALCENZASUITE)).Get(),
         kCalcenzaSuiteTextCSBSelectionExtImpl},
    };
    for (const Binding& b : bindings) {
        ImplementationID impl;
        EXPECT_TRUE(ObjectModel::Instance().ResolveImplementation(ClassID(b.cls), PMIID(b.iid), impl))
            << std::hex << b.cls << "/" << b.iid;
        EXPECT_EQ(impl, ImplementationID(b.impl)) << std::hex << b.cls << "/" << b.iid;
    }
}

TEST_F(CalcenzaSortTest, SettersStoreValuesUnchangedWithoutMarkingTheSessionChanged)
{
    InterfacePtr<ICalcenzaSortingData> session = SessionOptions();
    ASSERT_TRUE(session);
    // A fresh session holds zero in all eleven values.
    EXPECT_EQ(Values(session), std::vector<int32>(11, 0));
    // Direct setters must leave the pre-dirty count alone even when a value changes. Values are
    // kept exactly as given, including the negative column.
    const int32 before = GetPreDirtyCount(session);
    session->SetKey1Order(2);
    session->SetKey2Type(7);
    session->SetKey3Column(-4);
    session->SetScope(2);
    session->SetLanguageIndex(55);
    session->SetKey1Order(2); // the same value again
    EXPECT_EQ(GetPreDirtyCount(session), before);
    EXPECT_EQ(session->GetKey1Order(), 2);
    EXPECT_EQ(session->GetKey2Type(), 7);
    EXPECT_EQ(session->GetKey3Column(), -4);
    EXPECT_EQ(session->GetLanguageIndex(), 55);
}

TEST_F(CalcenzaSortTest, SetSortingDataCommandCopiesIntoTheSessionAndUndoes)
{
    Options o;
    // Each key is {column, order, type}, so the vector below reads columns 3,0,2, orders 1,0,0,
    // types 1,0,0, then scope 1 and case 1.
    o.keys = {{3, 1, 1}, {0, 0, 0}, {2, 0, 0}};
    o.scope = 1;
    o.caseSensitive = kTrue;
    o.language = 55;
    IDataBase* sessionDB = SessionData::GetSessionDataBase();
    InterfacePtr<ICalcenzaSortingData> session = SessionOptions();
    ASSERT_TRUE(session);

    const int32 dirty = GetPreDirtyCount(session);
    ASSERT_EQ(StoreOptions(o), kSuccess);
    EXPECT_EQ(Values(session), (std::vector<int32>{3, 0, 2, 1, 0, 0, 1, 0, 0, 1, 1}));
    EXPECT_EQ(session->GetLanguageIndex(), 55);
    // One StoreOptions call raises the pre-dirty count by exactly one.
    EXPECT_EQ(GetPreDirtyCount(session), dirty + 1);

    // Equal options still mark the session data changed.
    ASSERT_EQ(StoreOptions(o), kSuccess);
    EXPECT_EQ(GetPreDirtyCount(session), dirty + 2);

    Options other;
    // With only one key given, the other keys, the scope and the case flag are stored as zero
    // rather than kept from before.
    other.keys = {{1, 0, 0}};
    ASSERT_EQ(StoreOptions(other), kSuccess);
    EXPECT_EQ(Values(session), (std::vector<int32>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Undo on the session database must bring back the previous eleven values. The interface is
    // queried again afterwards.
    ASSERT_EQ(CmdUtils::Undo(sessionDB), kSuccess);
    InterfacePtr<ICalcenzaSortingData> restored = SessionOptions();
    EXPECT_EQ(Values(restored), (std::vector<int32>{3, 0, 2, 1, 0, 0, 1, 0, 0, 1, 1}));
}

TEST_F(CalcenzaSortTest, SessionDataCarriesElevenValuesAndNotTheLanguage)
{
    InterfacePtr<ICalcenzaSortingData> session = SessionOptions();
    ASSERT_TRUE(session);
    Options o;
    o.keys = {{4, 1, 2}, {5, 9, 0}, {6, 0, 1}};
    o.scope = 2;
    o.caseSensitive = kTrue;
    o.language = 12;
    ASSERT_EQ(StoreOptions(o), kSuccess);

    // Only the persist implementation's stream is written. Ten int32 plus the case flag as a
    // bool16 make 42 bytes, which leaves no room for the language index.
    const std::vector<uint8> bytes =
        PersistUtils::WriteImplementation(session, ImplementationID(kCalcenzaSortingDataPersistImpl));
    EXPECT_EQ(bytes.size(), 10 * 4 + 2u); // ten int32 and one bool16

    // Read into another session copy whose language differs: the language stays.
    InterfacePtr<ICalcenzaSortingData> copy(
        static_cast<ICalcenzaSortingData*>(PersistUtils::CloneBoss(session, PMIID(IID_ICALCENZASORTINGDATA))));
    ASSERT_TRUE(copy);
    // Scope and language are changed on the copy so the read can be seen to restore one and keep
    // the other: scope returns to 2, while the language stays 99.
    copy->SetLanguageIndex(99);
    copy->SetScope(0);
    ASSERT_TRUE(PersistUtils::ReadImplementation(copy, ImplementationID(kCalcenzaSortingDataPersistImpl), bytes));
    EXPECT_EQ(Values(copy), Values(session));
    EXPECT_EQ(copy->GetLanguageIndex(), 99);
}

TEST_F(CalcenzaSortTest, SessionOptionsSurviveSavingAndLoadingTheSessionData)
{
    Options o;
    o.keys = {{2, 1, 1}, {3, 0, 0}};
    o.scope = 1;
    ASSERT_EQ(StoreOptions(o), kSuccess);
    const std::string path = ::testing::TempDir() + "calcenza_sort_session.pgsession";
    ASSERT_EQ(SessionData::Save(IDFile(path)), kSuccess);

    Options other;
    other.keys = {{1, 0, 0}};
    // Overwriting after the save shows that Load, not leftover state, brings back the saved
    // values.
    ASSERT_EQ(StoreOptions(other), kSuccess);
    ASSERT_EQ(SessionData::Load(IDFile(path)), kSuccess);
    InterfacePtr<ICalcenzaSortingData> loaded = SessionOptions();
    ASSERT_TRUE(loaded);
    // Keys {2,1,1},{3,0,0} with scope 1 give columns 2,3,0, orders 1,0,0, types 1,0,0, and scope
    // 1. Case is 0 because it was left at its default.
    EXPECT_EQ(Values(loaded), (std::vector<int32>{2, 3, 0, 1, 0, 0, 1, 0, 0, 1, 0}));
    std::remove(path.c_str());
}

} // namespace
