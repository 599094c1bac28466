/*
 * Tests the catalogue attributes in a scoped host. It checks that each class makes an object whose
 * IAttrValue and IAttrReport match its entry, and that values are converted to their entry's type
 * when set. It checks that values persist, clone and compare by value, also inside
 * AttributeBossList. AttrCopyInto must copy only between attributes of one value type or of one
 * class, and CopyTheseAttributes must take only the named classes. A cell attribute command must
 * keep its own copy of the attributes in the table, and undo must remove it again.
 */
#include "AttributeBossUtilities.h"
#include "AttributeCatalogue.h"
#include "BossObject.h"
#include "CPMUnknown.h"
#include "CmdUtils.h"
#include "HostFactories.h"
#include "IAttrReport.h"
#include "IAttrValue.h"
#include "IPMStream.h"
#include "ITableAttrAccessor.h"
#include "InterfacePtr.h"
#include "PersistUtils.h"
#include "TableAttrCmds.h"
#include "TableFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

/// A catalogue attribute of a class with a value.
InterfacePtr<IAttrValue> Attr(uint32 cls, PMReal value)
{
    // Setting the value through SetRealValue lets the class convert it to its own type, which the
    // type test relies on.
    InterfacePtr<IAttrValue> attr(static_cast<IAttrValue*>(CreateObject(ClassID(cls), PMIID(IID_IATTRVALUE))));
    EXPECT_TRUE(attr) << std::hex << cls;
    if (attr)
        attr->SetRealValue(value);
    return attr;
}

PMReal ValueIn(const AttributeBossList& list, uint32 cls)
{
    InterfacePtr<IAttrValue> v(static_cast<IAttrValue*>(list.QueryByClassID(ClassID(cls), PMIID(IID_IATTRVALUE))));
    // Returns -999.0 when the list holds no attribute of that class.
    return v ? v->GetRealValue() : -999.0;
}

class AttributesTest : public ::testing::Test
{
protected:
    testkit::ScopedHost host;
};

TEST_F(AttributesTest, EveryCatalogueClassMakesAnAttributeWithItsDefault)
{
    std::set<uint32> seen;
    for (const AttributeCatalogue::Entry& e : AttributeCatalogue::Entries()) {
        // The seen set catches a class listed twice in the catalogue.
        EXPECT_TRUE(seen.insert(e.cls).second) << "listed twice: " << std::hex << e.cls;
        // Find must return the very entry stored in the catalogue, not an equal copy of it.
        EXPECT_EQ(AttributeCatalogue::Find(ClassID(e.cls)), &e);
        InterfacePtr<IPMUnknown> object(CreateObject(ClassID(e.cls), PMIID(IID_IPMUNKNOWN)));
        ASSERT_TRUE(object) << std::hex << e.cls;
        InterfacePtr<IAttrValue> value(object, PMIID(IID_IATTRVALUE));
        ASSERT_TRUE(value) << e.name;
        EXPECT_EQ(value->GetValueType(), e.type) << e.name;
        EXPECT_DOUBLE_EQ(value->GetRealValue(), e.defaultValue) << e.name;
        InterfacePtr<IAttrReport> report(object, PMIID(IID_IATTRREPORT));
        ASSERT_TRUE(report) << e.name;
        std::unique_ptr<PMString> name(report->CreateDescription());
        ASSERT_TRUE(name);
        EXPECT_EQ(name->GetUTF8String(), e.name);
        // IsParagraphAttribute is compared as a bool with whether the entry's scope is paragraph.
        EXPECT_EQ(report->IsParagraphAttribute() != 0, e.scope == AttributeCatalogue::Scope::kParagraph) << e.name;
        EXPECT_FALSE(report->IsSharable()) << "cleared with the styling of its text";
    }
    // A class outside the catalogue finds no entry.
    EXPECT_EQ(AttributeCatalogue::Find(ClassID(0x7E5FF)), nullptr);
}

TEST_F(AttributesTest, EdgeStrokesOfOppositeSidesPairByPositionWithOneType)
{
    // Position by position: left, right, top, bottom (position 2 lists right before top).
    const uint32 sides[9][4] = {
        {0xB645, 0xB646, 0xB647, 0xB648},     {0xB649, 0xB64B, 0xB64A, 0xB64C},
        {0xB64D, 0xB64E, 0xB64F, 0xB650},     {0xB6A8, 0xB6A9, 0xB6AA, 0xB6AB},
        {0xB6BA, 0xB6BB, 0xB6BC, 0xB6BD},     {0xB6F9, 0xB6FA, 0xB6FB, 0xB6FC},
        {0x1040F, 0x10410, 0x10411, 0x10412}, {0x10420, 0x10421, 0x10422, 0x10423},
        {0x10431, 0x10432, 0x10433, 0x10434},
    };
    // Each row holds one setting for the four sides; every class in the row must share the left
    // side's value type and have cell scope.
    for (const auto& position : sides) {
        const AttributeCatalogue::Entry* left = AttributeCatalogue::Find(ClassID(position[0]));
        ASSERT_TRUE(left);
        for (uint32 cls : position) {
            const AttributeCatalogue::Entry* e = AttributeCatalogue::Find(ClassID(cls));
            ASSERT_TRUE(e) << std::hex << cls;
            EXPECT_EQ(e->type, left->type) << e->name;
            EXPECT_EQ(e->scope, AttributeCatalogue::Scope::kCell) << e->name;
        }
    }
}

TEST_F(AttributesTest, ValuesKeepTheirTypeWhenSet)
{
    struct Case
    {
        uint32 cls; // a class of the type
        PMReal set;
        PMReal got;
        int32 asInt;
    };
    // Reading back shows the conversion: a real keeps 10.5, and GetIntValue rounds it to 11 and
    // -0.4 to 0. An int32 turns 2.5 into 3 and clamps 1e12 to 2147483647. An int16 clamps -70000
    // to -32768. A bool reads any nonzero value such as 0.25 as 1.
    const Case cases[] = {
        {0x1B03, 10.5, 10.5, 11},         // real
        {0x1B1B, -0.4, -0.4, 0},          // real
        {0x422D, 2.5, 3.0, 3},            // int32: nearest whole number
        {0x422D, 1e12, 2147483647.0, 2147483647},
        {0xB6C4, -70000.0, -32768.0, -32768}, // int16: limited to its range
        {0xB6B2, 0.25, 1.0, 1},           // bool
        {0xB6B2, 0.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        InterfacePtr<IAttrValue> a = Attr(c.cls, c.set);
        EXPECT_DOUBLE_EQ(a->GetRealValue(), c.got) << std::hex << c.cls << " " << c.set;
        EXPECT_EQ(a->GetIntValue(), c.asInt) << std::hex << c.cls << " " << c.set;
    }
    InterfacePtr<IAttrValue> count = Attr(0xB684, 0);
    // A value set through SetIntValue reads back as the same real number.
    count->SetIntValue(7);
    EXPECT_DOUBLE_EQ(count->GetRealValue(), 7.0);
}

TEST_F(AttributesTest, ValuesArePersistentFieldsOfTheAttribute)
{
    InterfacePtr<IAttrValue> a = Attr(0x1B1B, 14.4), b = Attr(0x1B1B, 14.4), c = Attr(0x1B1B, 12.0);
    // a and b are separate objects with equal values, so comparing their persistent data finds
    // them equal.
    EXPECT_TRUE(PersistUtils::BossesEqual(a, b));
    EXPECT_FALSE(PersistUtils::BossesEqual(a, c));
    // The clone comes from the persistent data and keeps the value.
    InterfacePtr<IAttrValue> copy(static_cast<IAttrValue*>(PersistUtils::CloneBoss(a, PMIID(IID_IATTRVALUE))));
    ASSERT_TRUE(copy);
    EXPECT_DOUBLE_EQ(copy->GetRealValue(), 14.4);

    // Lists of attributes compare by value, so that equal styling reads as equal.
    AttributeBossList x, y;
    x.ApplyAttribute(a);
    y.ApplyAttribute(b);
    // x and y hold different objects, so equality here means the lists compare the values of their
    // attributes.
    EXPECT_TRUE(x.IsEqual(y));
    // c has the same class as the others but a different value, and adding it makes the lists
    // differ.
    y.ApplyAttribute(c);
    EXPECT_FALSE(x.IsEqual(y));
    EXPECT_DOUBLE_EQ(ValueIn(x, 0x1B1B), 14.4);
    // x holds no attribute of this class.
    EXPECT_DOUBLE_EQ(ValueIn(x, 0x1B03), -999.0);
}

/// A persistent attribute outside the catalogue.
class IAttributesTestNote : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(0x7E501);
    virtual void Set(int32 v) = 0;
    virtual int32 Get() const = 0;
};

class AttributesTestNote : public CPMUnknown<IAttributesTestNote>
{
public:
    explicit AttributesTestNote(IPMUnknown* boss) : CPMUnknown<IAttributesTestNote>(boss) {}
    void Set(int32 v) override { fValue = v; }
    int32 Get() const override { return fValue; }
    // Transfers the one field; the test below expects AttrCopyInto to carry it from one note to
    // another of the same class.
    void ReadWrite(IPMStream* s, ImplementationID) { s->XferInt32(fValue); }

private:
    int32 fValue = 0;
};

TEST_F(AttributesTest, AttrCopyIntoCopiesValuesOfOneType)
{
    InterfacePtr<IAttrValue> left = Attr(0xB645, 2.5), right = Attr(0xB646, 1.0);
    // Both classes hold the same value type, so the copy succeeds and right takes 2.5.
    ASSERT_TRUE(AttributeBossUtilities::AttrCopyInto(left, right));
    EXPECT_DOUBLE_EQ(right->GetRealValue(), 2.5) << "the same setting of the opposite side";

    InterfacePtr<IAttrValue> color = Attr(0xB64D, 4);
    // A type mismatch returns false and leaves the destination at 4.
    EXPECT_FALSE(AttributeBossUtilities::AttrCopyInto(left, color)) << "a real into an integer";
    EXPECT_DOUBLE_EQ(color->GetRealValue(), 4.0);
    // A null source also returns false.
    EXPECT_FALSE(AttributeBossUtilities::AttrCopyInto(nullptr, color));

    HostFactories::RegisterPersistent<AttributesTestNote>(0x7E501);
    // Both classes below carry the same interface and implementation; only their class IDs differ.
    HostFactories::DefineClass(0x7E501, "kNoteAttrBoss", {{0x7E501, 0x7E501}});
    HostFactories::DefineClass(0x7E502, "kOtherNoteAttrBoss", {{0x7E501, 0x7E501}});
    InterfacePtr<IAttributesTestNote> n1(CreateObject2<IAttributesTestNote>(ClassID(0x7E501)));
    InterfacePtr<IAttributesTestNote> n2(CreateObject2<IAttributesTestNote>(ClassID(0x7E501)));
    InterfacePtr<IAttributesTestNote> other(CreateObject2<IAttributesTestNote>(ClassID(0x7E502)));
    n1->Set(9);
    ASSERT_TRUE(AttributeBossUtilities::AttrCopyInto(n1, n2)) << "same class: every persistent field";
    EXPECT_EQ(n2->Get(), 9);
    // Even with the same interface and implementation, a different class refuses the copy, and
    // other keeps 0.
    EXPECT_FALSE(AttributeBossUtilities::AttrCopyInto(n1, other));
    EXPECT_EQ(other->Get(), 0);
    // A note cannot be copied into a catalogue attribute either.
    EXPECT_FALSE(AttributeBossUtilities::AttrCopyInto(n1, left));
}

TEST_F(AttributesTest, CopyTheseAttributesTakesOnlyTheNamedClasses)
{
    AttributeBossList cell, leftClasses, picked;
    cell.ApplyAttribute(Attr(0xB645, 3)); // left weight
    cell.ApplyAttribute(Attr(0xB647, 4)); // top weight
    cell.ApplyAttribute(Attr(0x1B03, 9));
    // These attributes keep their default values; only their classes matter to
    // CopyTheseAttributes.
    for (uint32 cls : {0xB645u, 0xB649u, 0xB64Du})
        leftClasses.ApplyAttribute(InterfacePtr<IPMUnknown>(CreateObject(ClassID(cls), PMIID(IID_IPMUNKNOWN))));
    picked.ApplyAttribute(Attr(0xB649, 1)); // already there: kept
    // Of the cell's three attributes, only the left weight is of a listed class and is copied with
    // its value 3. The class already in picked keeps its 1, and no attribute of the third listed
    // class is in the cell.
    picked.CopyTheseAttributes(cell, leftClasses);
    EXPECT_EQ(picked.CountBosses(), 2);
    EXPECT_DOUBLE_EQ(ValueIn(picked, 0xB645), 3.0) << "the cell's value, not the class list's default";
    EXPECT_DOUBLE_EQ(ValueIn(picked, 0xB649), 1.0);
    // Copying picked into itself adds nothing, so the count stays 2.
    picked.CopyTheseAttributes(picked, leftClasses);
    EXPECT_EQ(picked.CountBosses(), 2);
}

TEST_F(AttributesTest, CatalogueAttributesLiveInTheTablesOwnStorage)
{
    auto fx = testkit::TableFixtureBuilder({{"a", "b"}, {"c", "d"}}).Build();
    InterfacePtr<ITableAttrAccessor> attrs(fx->Table(), PMIID(IID_ITABLEATTRACCESSOR));
    AttributeBossList strokes;
    strokes.ApplyAttribute(Attr(0xB648, 0.5)); // bottom weight
    strokes.ApplyAttribute(Attr(0xB6BD, 1));   // bottom overprint
    // The area covers both cells of the first row; cell (1, 0) lies outside it and gets no
    // overrides.
    InterfacePtr<ICommand> apply(TableAttrCmds::ApplyCellAttrCmd(fx->Table(), GridArea(0, 0, 1, 2), strokes));
    ASSERT_EQ(CmdUtils::ProcessCommand(apply), kSuccess);
    strokes.ApplyAttribute(Attr(0xB648, 3)); // a later change of the list is not the table's
    ITableAttrAccessor::AttrList cell = attrs->GetCellOverrides(GridAddress(0, 1));
    ASSERT_TRUE(cell);
    // The table keeps 0.5, not the 3 applied to the list after the command.
    EXPECT_DOUBLE_EQ(ValueIn(*cell, 0xB648), 0.5);
    EXPECT_DOUBLE_EQ(ValueIn(*cell, 0xB6BD), 1.0);
    // A cell the command did not touch has no override list at all.
    EXPECT_FALSE(attrs->GetCellOverrides(GridAddress(1, 0)));
    ASSERT_EQ(CmdUtils::Undo(fx->DataBase()), kSuccess);
    // Undo removes the overrides of the changed cell entirely.
    EXPECT_FALSE(attrs->GetCellOverrides(GridAddress(0, 1)));
}

} // namespace
