/*
 * Tests for CQvException message building, its nil-pointer subclass with the missing-interface
 * message helpers, and RequiredInterfacePtr, which throws CQvNilPtrException when an interface
 * cannot be had and otherwise holds one reference. The last test starts the Host before creating
 * an object and stops it after releasing that object.
 */
#include "BossObject.h"
#include "CQvException.h"
#include "Host.h"
#include "ILanguage.h"
#include "ObjectModel.h"
#include "RequiredInterfacePtr.h"

#include <gtest/gtest.h>

namespace {

// Converts to UTF-8 so messages can be compared with plain string literals.
std::string U8(const WideString& s)
{
    return s.GetUTF8String();
}

TEST(CQvExceptionTest, PrependPutsThePrefixBeforeABlankColonBlank)
{
    struct Case
    {
        std::vector<const char*> prefixes;
        const char* expected;
    };
    // Each Prepend puts its prefix and " : " before the current message, so the later prefix comes
    // first; an empty prefix still adds the separator, and no prefix leaves "B".
    for (const Case& c : {Case{{"A"}, "A : B"}, Case{{""}, " : B"}, Case{{"X", "Y"}, "Y : X : B"}, Case{{}, "B"}}) {
        CQvException e(WideString("B"));
        for (const char* p : c.prefixes)
            e.Prepend(WideString(p));
        EXPECT_EQ(U8(e.GetMessage()), c.expected);
    }
}

TEST(CQvExceptionTest, NilPtrMessageIsThePrefixAndTheDisplayName)
{
    const WideString message = MissingInterfaceMessage(kUnknownInterfaceName);
    EXPECT_EQ(U8(message), "Missing interface Unknown");
    // 18 characters for "Missing interface " plus 7 for "Unknown" give 25.
    EXPECT_EQ(message.CharCount(), 25);
    CQvNilPtrException e(WideString("whole text"));
    EXPECT_EQ(U8(e.GetMessage()), "whole text") << "the message is taken unchanged";
}

TEST(CQvExceptionTest, AThrownNilPtrExceptionArrivesAsACopyOfItsOwnClass)
{
    try {
        ThrowMissingInterface("IHierarchy");
        FAIL() << "nothing thrown";
    } catch (const CQvException& e) {
        // Caught through the base class, yet the dynamic type is still the nil-pointer subclass.
        EXPECT_NE(dynamic_cast<const CQvNilPtrException*>(&e), nullptr);
        EXPECT_EQ(U8(e.GetMessage()), "Missing interface IHierarchy");
        const CQvNilPtrException copy(dynamic_cast<const CQvNilPtrException&>(e));
        EXPECT_EQ(copy.GetMessage(), e.GetMessage());
    }
}

TEST(CQvExceptionTest, RequiredInterfaceThrowsWhenMissingAndReleasesWhatItHolds)
{
    Host::Start();
    // With a null object both a known IID and an arbitrary one throw, and with no name given the
    // message says "Unknown".
    for (uint32 iid : {uint32(IID_ILANGUAGE), 0x12345u}) {
        try {
            RequiredInterfacePtr<IPMUnknown> face(nullptr, PMIID(iid));
            FAIL() << "no exception for a null object";
        } catch (const CQvNilPtrException& e) {
            EXPECT_EQ(U8(e.GetMessage()), "Missing interface Unknown");
        }
    }
    IPMUnknown* language = CreateObject(ClassID(kLanguageBoss), PMIID(IID_ILANGUAGE));
    ASSERT_TRUE(language);
    BossObject* boss = BossObject::FromInterface(language);
    // The object lacks interface 0x12345, so the named ask throws.
    EXPECT_THROW(RequiredInterfacePtr<IPMUnknown>(language, PMIID(0x12345), "ITableAttrAccessor"), CQvNilPtrException);
    // The one reference left is the one from CreateObject.
    EXPECT_EQ(boss->RefCount(), 1) << "a failed ask holds nothing";
    {
        // A successful ask adds a reference, dropped again when face leaves this scope.
        RequiredInterfacePtr<ILanguage> face(language, PMIID(IID_ILANGUAGE));
        EXPECT_EQ(boss->RefCount(), 2);
        face->SetLanguageID(7);
    }
    EXPECT_EQ(boss->RefCount(), 1);
    // Drops the creation reference before the Host stops.
    language->Release();
    Host::Stop();
}

} // namespace
