/*
 * Shared fixture and string helpers for the Calcenza tests. Each test gets a started host with the
 * module loaded and the formula and language utilities queried, while W, U8 and AddTranslation
 * convert between UTF-8 and the host's string types.
 */
#pragma once
#include "Host.h"
#include "ICalcenzaFormulaUtils.h"
#include "IQvLanguageUtils.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "PMString.h"

#include <gtest/gtest.h>
#include <string>

/// Starts the host, loads the Calcenza module through the host's loader and takes its two utilities.
class CalcenzaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host::Start();
        std::string error;
        ASSERT_TRUE(Host::LoadPlugIn(CALCENZA_MODULE, error)) << error;
        fUtils.reset(UtilsBoss::QueryUtils<ICalcenzaFormulaUtils>());
        fLanguages.reset(UtilsBoss::QueryUtils<IQvLanguageUtils>());
        ASSERT_TRUE(fUtils);
        ASSERT_TRUE(fLanguages);
    }
    // Interfaces are released before Host::Stop, and translations added during a test are cleared
    // so none reach the next test.
    void TearDown() override
    {
        fUtils.reset();
        fLanguages.reset();
        Host::Stop();
        TranslationTable::Clear();
    }

    InterfacePtr<ICalcenzaFormulaUtils> fUtils;
    InterfacePtr<IQvLanguageUtils> fLanguages;
};

inline WideString W(const std::string& utf8)
{
    return WideString::FromUTF8(utf8);
}

inline std::string U8(const UnicodeSavvyString& s)
{
    return s.GetUTF8String();
}

inline void AddTranslation(const std::string& key, const std::string& text)
{
    TranslationTable::Add(W(key).UTF16(), W(text).UTF16());
}
