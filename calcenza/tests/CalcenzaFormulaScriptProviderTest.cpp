/*
 * Tests the scripting property that reads and writes a cell's formula through a text object over
 * part of a table cell's story range. The fixture helpers create a text script object for a range
 * and wrap strings as a script list. They put or get the formula property through the host's
 * Scripting access; a get returns "formula|format" or "error N". Cases check that writing stores
 * the formula and format without evaluating, and that only an update command evaluates. Wrongly
 * shaped values must be refused with the host's parameter errors, and ranges outside tables, past
 * the story or on non-text objects must read nothing.
 */
#include "FormulaTestSupport.h"

#include "ITextScriptUtils.h"
#include "ScriptRequestData.h"
#include "Scripting.h"

namespace {

const ScriptID kFormulaProperty(kCalcenzaFormulaPropertyScriptID);

class FormulaScriptTest : public FormulaTest
{
protected:
    InterfacePtr<IScript> TextObject(const UIDRef& story, int32 start, int32 end)
    {
        InterfacePtr<ITextScriptUtils> utils(UtilsBoss::QueryUtils<ITextScriptUtils>());
        // The returned object spans story indices start to end.
        return InterfacePtr<IScript>(utils->CreateTextScriptObject(story, start, end));
    }
    static ScriptData Strings(std::initializer_list<std::string> texts)
    {
        ScriptListData list;
        for (const std::string& t : texts) {
            ScriptData d;
            d.SetWideString(W(t));
            list.push_back(d);
        }
        ScriptData value;
        value.SetList(list);
        return value;
    }
    static ErrorCode Put(IScript* object, const ScriptData& value)
    {
        InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kPropertyPut));
        request->SetRequestData(kFormulaProperty, value);
        return Scripting::AccessProperty(object, kFormulaProperty, request.get());
    }
    /// "formula|format" read through the property, or the error code.
    static std::string Get(IScript* object)
    {
        InterfacePtr<ScriptRequestData> request(ScriptRequestData::Create(ScriptRequestData::kPropertyGet));
        const ErrorCode error = Scripting::AccessProperty(object, kFormulaProperty, request.get());
        if (error != kSuccess)
            return "error " + std::to_string(error);
        ScriptID id;
        ScriptData reply;
        ScriptListData list;
        WideString formula, format;
        // Any reply other than one list of two strings yields "bad reply", so shape faults are not
        // mistaken for error codes.
        if (request->CountReturnData() != 1 || !request->GetReturnData(0, id, reply) || reply.GetList(list) != kSuccess ||
            list.size() != 2 || list[0].GetWideString(formula) != kSuccess || list[1].GetWideString(format) != kSuccess)
            return "bad reply";
        return U8(formula) + "|" + U8(format);
    }
};

TEST_F(FormulaScriptTest, WritingLaysTheAttributeWithoutEvaluatingAndReadingGivesTheStoredForm)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"4", "old"}}).Build();
    const auto cell = CellRange(fx->Table(), 0, 1);
    InterfacePtr<IScript> object = TextObject(fx->Story(), cell.first, cell.first + 3);
    // Before any write the cell holds no formula, so reading fails.
    EXPECT_EQ(Get(object.get()), "error " + std::to_string(kCalcenzaScriptAccessError));

    // The text is not valid formula syntax, yet it is stored as given; the cell still shows "old".
    ASSERT_EQ(Put(object.get(), Strings({"=GRID[0,-1]*/2", "FormatNone"})), kSuccess);
    EXPECT_EQ(fx->CellText(0, 1), "old");
    EXPECT_EQ(Get(object.get()), "=GRID[0,-1]*/2|FormatNone");
    EXPECT_EQ(Get(TextObject(fx->Story(), cell.first + 1, cell.first + 1).get()), "error " +
                                                                                     std::to_string(kCalcenzaScriptAccessError))
        << "an empty range reads nothing";
    // A one-character range inside the cell reads the same formula, while the empty range above
    // reads nothing.
    EXPECT_EQ(Get(TextObject(fx->Story(), cell.first + 1, cell.first + 2).get()), "=GRID[0,-1]*/2|FormatNone");

    // The update command evaluates the stored text, and the malformed formula shows "#error".
    ASSERT_EQ(fUtils->ProcessUpdateFormulaCmd(fx->Table(), GridArea(0, 0, 1, 2), -1, -1), kSuccess);
    EXPECT_EQ(fx->CellText(0, 1), "#error");
}

TEST_F(FormulaScriptTest, ValuesOfTheWrongShapeAreRefusedWithTheHostsErrors)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"4", "old"}}).Build();
    const auto cell = CellRange(fx->Table(), 0, 1);
    InterfacePtr<IScript> object = TextObject(fx->Story(), cell.first, cell.first + 3);
    ScriptData single;
    single.SetWideString(W("=1"));
    ScriptData mixed = Strings({"=1"});
    {
        ScriptListData list;
        mixed.GetList(list);
        ScriptData number;
        number.SetInt32(3);
        list.push_back(number);
        mixed.SetList(list);
    }
    const struct {
        const char* name;
        ScriptData value;
        ErrorCode error;
    } cases[] = {
        {"three strings", Strings({"=1", "F", "x"}), kInvalidParameterError},
        {"one string", Strings({"=1"}), kInvalidParameterError},
        {"empty list", Strings({}), kMissingRequiredParameterError},
        {"no list", single, kMissingRequiredParameterError},
        {"not a string", mixed, kMissingRequiredParameterError},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Put(object.get(), c.value), c.error) << c.name;
        // A refused write must leave the cell's attributes unchanged.
        EXPECT_EQ(CellAttributes(*fx, 0, 1), ";;") << c.name;
    }
    InterfacePtr<ScriptRequestData> missing(ScriptRequestData::Create(ScriptRequestData::kPropertyPut));
    // A put request carrying no data at all is refused as missing.
    EXPECT_EQ(Scripting::AccessProperty(object.get(), kFormulaProperty, missing.get()), kMissingRequiredParameterError);
}

TEST_F(FormulaScriptTest, TextOutsideTablesAndPastTheStory)
{
    auto fx = testkit::TableFixtureBuilder(Grid{{"1"}}).StoryText("around").Build();
    InterfacePtr<ITextModel> text = fx->Text();
    const int32 own = text->GetPrimaryStoryThreadStart();
    InterfacePtr<IScript> outside = TextObject(fx->Story(), own, own + 3);
    // A range outside any table accepts a write, yet reading it gives the access error.
    EXPECT_EQ(Put(outside.get(), Strings({"=1", "F"})), kSuccess);
    EXPECT_EQ(Get(outside.get()), "error " + std::to_string(kCalcenzaScriptAccessError));
    const int32 total = text->TotalLength();
    EXPECT_EQ(Get(TextObject(fx->Story(), total, total + 1).get()), "error " + std::to_string(kCalcenzaScriptAccessError));

    InterfacePtr<IScript> notText(Scripting::CreateScriptObject(ScriptID(0x646F6375)));
    EXPECT_EQ(Get(notText.get()), "error " + std::to_string(kCalcenzaScriptAccessError));
}

} // namespace
