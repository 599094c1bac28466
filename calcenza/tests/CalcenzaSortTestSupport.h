#pragma once
#include "CalcenzaTestSupport.h"

#include "CmdUtils.h"
#include "DocumentUtils.h"
#include "ICalcenzaSortUtils.h"
#include "ICalcenzaSortingData.h"
#include "ObjectModel.h"
#include "TableFixture.h"

#include <string>
#include <vector>

typedef std::vector<std::vector<std::string>> Grid;

/// The Calcenza test with the sort utilities, and helpers that set the session's sorting options through
/// the set-sorting-data command.
class CalcenzaSortTest : public CalcenzaTest
{
protected:
    void SetUp() override
    {
        CalcenzaTest::SetUp();
        fSort.reset(UtilsBoss::QueryUtils<ICalcenzaSortUtils>());
        ASSERT_TRUE(fSort);
    }
    void TearDown() override
    {
        fSort.reset();
        CalcenzaTest::TearDown();
    }

    /// A key as the dialog gives it: column from 1 (0 unused), type (1 numeric), order (0 ascending).
    struct Key
    {
        int32 column;
        int32 type;
        int32 order;
    };

    /// Options with up to three keys (missing keys unused).
    struct Options
    {
        std::vector<Key> keys;
        int32 scope = 0;
        bool16 caseSensitive = kFalse;
        int16 language = 43; // English (USA)
    };

    /// A plain set of options (the dialog's kind), filled from the description.
    InterfacePtr<ICalcenzaSortingData> MakeOptions(const Options& o) const
    {
        InterfacePtr<ICalcenzaSortingData> data(
            static_cast<ICalcenzaSortingData*>(CreateObject(ClassID(kCalcenzaSetSortingDataCmdBoss),
                                                            PMIID(IID_ICALCENZASORTINGDATA))));
        EXPECT_TRUE(data);
        if (!data)
            return data;
        Key k[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
        for (size_t i = 0; i < o.keys.size() && i < 3; ++i)
            k[i] = o.keys[i];
        data->SetKey1Column(k[0].column);
        data->SetKey1Type(k[0].type);
        data->SetKey1Order(k[0].order);
        data->SetKey2Column(k[1].column);
        data->SetKey2Type(k[1].type);
        data->SetKey2Order(k[1].order);
        data->SetKey3Column(k[2].column);
        data->SetKey3Type(k[2].type);
        data->SetKey3Order(k[2].order);
        data->SetScope(o.scope);
        data->SetCaseSensitive(o.caseSensitive);
        data->SetLanguageIndex(o.language);
        return data;
    }

    /// Stores options in the session the way the dialog does; returns the command's error code.
    ErrorCode StoreOptions(const Options& o) const
    {
        InterfacePtr<ICalcenzaSortingData> options = MakeOptions(o);
        InterfacePtr<ICommand> cmd(CmdUtils::CreateCommand(ClassID(kCalcenzaSetSortingDataCmdBoss)));
        InterfacePtr<ICalcenzaSortingData> cmdData(cmd.get(), PMIID(IID_ICALCENZASORTINGDATA));
        if (!cmd || !cmdData || !options)
            return kFailure;
        cmd->SetItemList(UIDList(SessionData::GetSessionWorkSpace()));
        cmdData->CopyFrom(options);
        return CmdUtils::ProcessCommand(cmd);
    }

    /// The session's own options.
    InterfacePtr<ICalcenzaSortingData> SessionOptions() const
    {
        return InterfacePtr<ICalcenzaSortingData>(static_cast<ICalcenzaSortingData*>(
            SessionData::QuerySessionWorkSpace(PMIID(IID_ICALCENZASORTINGDATA))));
    }

    /// The language-table row of a locale's codes (-1 when none).
    int16 RowOf(const std::string& language, const std::string& country) const
    {
        for (int16 row = 0; row < 135; ++row) {
            WideString l, c;
            fLanguages->GetLocaleCodes(row, l, c);
            if (U8(l) == language && U8(c) == country)
                return row;
        }
        return -1;
    }

    /// A host language ID whose row is the given one (0 when none).
    int16 HostLanguageOfRow(int16 wanted) const
    {
        for (int region = 0; region < 32; ++region)
            for (int language = 1; language < 128; ++language) {
                const int16 id = static_cast<int16>((region << 8) | language);
                int16 row = -1;
                if (fLanguages->IndexOfHostLanguage(id, row) == wanted)
                    return id;
            }
        return 0;
    }

    InterfacePtr<ICalcenzaSortUtils> fSort;
};

/// One column of a grid.
inline std::vector<std::string> Column(const Grid& grid, size_t col)
{
    std::vector<std::string> out;
    for (const auto& row : grid)
        out.push_back(col < row.size() ? row[col] : std::string("<none>"));
    return out;
}
