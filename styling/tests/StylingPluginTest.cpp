/*
 * Checks the QvStyling plug-in as the host loads it: its plug-in ID, the set of implementations it
 * registers, the fixed default list of attribute codes from IQvStylingUtils, and the code list
 * held by the kQvStylingIntDataListImpl implementation. Every test runs on the StylingTest
 * fixture, so the module is loaded and fUtils is set before each test body.
 */
#include "AttributeCodeNames.h"
#include "HostFactories.h"
#include "IQvStylingIntDataList.h"
#include "ObjectModel.h"
#include "StylingTestSupport.h"

#include <algorithm>
#include <set>

namespace Code = AttributeCodes;

namespace {

using StylingPluginTest = StylingTest;

TEST_F(StylingPluginTest, LoadsUnderItsIDWithTheImplementationsBuiltSoFar)
{
    // The plug-in is found among the loaded ones by its name; its ID is compared only after that.
    const auto& loaded = Host::LoadedPlugIns();
    auto it = std::find_if(loaded.begin(), loaded.end(), [](const LoadedPlugIn& p) { return p.name == "QvStyling"; });
    ASSERT_NE(it, loaded.end());
    EXPECT_EQ(it->id, PluginID(kQvStylingPluginID));
    // The registered IDs go into a set, so the comparison ignores order and repeated
    // registrations; the set must equal the listed implementations exactly, with none more and
    // none fewer.
    std::set<uint32> impls;
    for (ImplementationID impl : ObjectModel::Instance().RegisteredBy(it->id))
        impls.insert(impl.Get());
    EXPECT_EQ(impls, (std::set<uint32>{kQvStylingCoreUtilsImpl, kQvStylingUtilsImpl, kQvStylingIntDataListImpl,
                                       kTF_CreateCmd2PassStyleImpl, kTableFrameGildensTargetImpl, kGildenPersistInfoImpl,
                                       kSetGildenPersistInfoCmdImpl, kSetGildenCmdDataImpl, kPassElementStyleCmdImpl,
                                       kGildensFlavorDataImpl, kReapplyGildenCmdImpl, kReapplyGildenCmdDataImpl,
                                       kGildenSelectionSuiteASBImpl, kGildenISuiteTableCSBImpl, kGildenISuiteTextCSBImpl,
                                       kGdLayoutSelectionSuiteCSBImpl, kSplineScriptProviderImpl,
                                       kClearRowOverridesCmdImpl, kClearColumnOverridesCmdImpl,
                                       kClearTableOverridesCmdImpl, kPassTableStylesCmdImpl, kStyleDataExchHandlerImpl}));
}

TEST_F(StylingPluginTest, DefaultCodesAreTheFixedListOf104)
{
    const K2Vector<int32> codes = fUtils->GetDefaultAttributeCodes();
    // Besides the count, the first entry, the 13th and 14th entries and the last one pin the order
    // of the list.
    ASSERT_EQ(codes.size(), 104u);
    EXPECT_EQ(codes[0], Code::kObjectStyle);
    EXPECT_EQ(codes[12], Code::kStrokeGradient);
    EXPECT_EQ(codes[13], Code::kStrokeEffects);
    EXPECT_EQ(codes.back(), Code::kEPUBAndHTML);
    // Putting the codes in a set and still finding 104 shows that none repeats.
    EXPECT_EQ(std::set<int32>(codes.begin(), codes.end()).size(), 104u) << "no code twice";
    // Numbers not in the default list must each be reported absent by ContainsAttributeCode.
    for (int32 absent : {13, 25, 26, 27, 28, 29, 50, 55, 59, 76, 9 + 500, 600})
        EXPECT_FALSE(fUtils->ContainsAttributeCode(codes, absent)) << absent;
    for (int32 present : {Code::kObjectStyle, Code::kStrokeGradient, Code::kNonprinting, Code::kObjectInnerShadow,
                          Code::kObjectGradientFeather, Code::kParagraphStyles, Code::kCharacterSettings,
                          Code::kOpticalMarginAlignment, Code::kTableCellStyles, Code::kFrameFitting, Code::kShear,
                          Code::kStrokeGradientFeather, Code::kFillGradientFeather, Code::kTextGradientFeather,
                          Code::kFootnotes, Code::kObjectExportOptions, Code::kEPUBAndHTML})
        EXPECT_TRUE(fUtils->ContainsAttributeCode(codes, present)) << present;
    // Each call gives a new list.
    K2Vector<int32> changed = fUtils->GetDefaultAttributeCodes();
    changed.clear();
    // Clearing one returned list leaves the next call's list equal to the first, so a caller may
    // change what it gets.
    EXPECT_EQ(fUtils->GetDefaultAttributeCodes(), codes);
}

TEST_F(StylingPluginTest, ContainsAttributeCodeIsPlainMembership)
{
    // An empty list contains nothing, a repeated code is still found, and a value is found only if
    // it is literally in the list, even one outside the default codes.
    EXPECT_FALSE(fUtils->ContainsAttributeCode({}, 0));
    EXPECT_TRUE(fUtils->ContainsAttributeCode({5, 5}, 5));
    EXPECT_TRUE(fUtils->ContainsAttributeCode({1, 9, 502}, 502)) << "codes outside the tree are carried";
    EXPECT_FALSE(fUtils->ContainsAttributeCode({1, 9, 502}, 504));
}

TEST_F(StylingPluginTest, IntDataListHoldsACopyOfItsCodes)
{
    // A boss of the tests carries the plug-in's list, as every pass-command boss does.
    const uint32 kCarrier = 0x7E351;
    // The test's own class joins IID_IQVSTYLINGINTDATALIST to the plug-in's implementation, so the
    // list can be tried on its own.
    HostFactories::DefineClass(kCarrier, "kCodeCarrierBoss", {{IID_IQVSTYLINGINTDATALIST, kQvStylingIntDataListImpl}});
    InterfacePtr<IQvStylingIntDataList> data(CreateObject2<IQvStylingIntDataList>(ClassID(kCarrier)));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->GetCodes().empty()) << "empty when made";
    data->SetCodes({Code::kParagraphStyles, Code::kCharacterStyles, 9});
    K2Vector<int32> codes = data->GetCodes();
    EXPECT_EQ(codes, (K2Vector<int32>{Code::kParagraphStyles, Code::kCharacterStyles, 9}));
    // Growing the local copy leaves the stored list at three codes.
    codes.push_back(4);
    EXPECT_EQ(data->GetCodes().size(), 3u) << "the returned list is a copy";
    // Setting the list from its own copy keeps it unchanged, and setting an empty list empties it.
    data->SetCodes(data->GetCodes());
    EXPECT_EQ(data->GetCodes(), (K2Vector<int32>{Code::kParagraphStyles, Code::kCharacterStyles, 9}));
    data->SetCodes({});
    EXPECT_TRUE(data->GetCodes().empty());
}

} // namespace
