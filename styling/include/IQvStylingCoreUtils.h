#pragma once
#include "AttributeBossList.h"
#include "IPMUnknown.h"
#include "K2Vector.h"
#include "QvStylingID.h"
#include "StyleCodeSelection.h"
#include "UID.h"
#include "WideString.h"

class IDataBase;
class ITextModel;

/// Paragraph-style sequences: the styled paragraphs of a source story as leading records, one repeating
/// block and trailing records, and their application to target text of any length (on the utilities boss).
class IQvStylingCoreUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IQVSTYLINGCOREUTILS);

    /// How a record tells where a character run ends (forward) or begins (backward).
    enum RunKind : int32 {
        /// The run reaches the paragraph's end (forward) or start (backward).
        kToParagraphEdge = 1,
        /// The run is bounded by the count-th occurrence of a delimiter.
        kToDelimiter = 3,
        /// The run is a number of characters.
        kCharacterCount = 4,
    };

    /// One character run of a paragraph: its style, its overrides and where it ends or begins, told so that
    /// it can be found again in other text.
    class CharInfo
    {
    public:
        CharInfo() = default;
        CharInfo(const CharInfo& other) = default;
        CharInfo(CharInfo&& other) = default;
        CharInfo& operator=(const CharInfo& other) = default;
        CharInfo& operator=(CharInfo&& other) = default;
        virtual ~CharInfo();

        /// Same style, database, overrides (within that database), offset, position, kind, delimiter side,
        /// delimiter and count.
        virtual bool IsEqual(const CharInfo& other) const;
        bool operator==(const CharInfo& other) const { return IsEqual(other); }
        bool operator!=(const CharInfo& other) const { return !IsEqual(other); }

        /// The character style of the run.
        UID style;
        /// The run's character attribute overrides.
        AttributeBossList overrides;
        /// The database of the source text (borrowed).
        IDataBase* database = nullptr;
        /// Forward: run end minus paragraph start; backward: paragraph end minus the end of the piece.
        int32 offset = 0;
        /// 0 for the first record of its list, 2 for every later one.
        int32 position = 0;
        RunKind kind = kToParagraphEdge;
        /// kToDelimiter, forward: true when the delimiter follows the run, false when the run ends with it;
        /// backward: true when the delimiter precedes the run, false when the run begins with it.
        bool16 delimiterSide = kFalse;
        /// kToDelimiter: one character, or a punctuation character and the white space next to it.
        WideString delimiter;
        /// kToDelimiter: the delimiter is the count-th occurrence of its first character in the run's text
        /// (from the run's start forward, from its end backward); kCharacterCount: the number of characters.
        int32 count = 0;
    };

    /// One paragraph: its style, its overrides and its character runs.
    class ParaInfo
    {
    public:
        ParaInfo() = default;
        ParaInfo(const ParaInfo& other) = default;
        ParaInfo(ParaInfo&& other) = default;
        ParaInfo& operator=(const ParaInfo& other) = default;
        ParaInfo& operator=(ParaInfo&& other) = default;
        virtual ~ParaInfo();

        /// Same style, database, overrides and pairwise equal run records; start and length do not count.
        virtual bool IsEqual(const ParaInfo& other) const;
        bool operator==(const ParaInfo& other) const { return IsEqual(other); }
        bool operator!=(const ParaInfo& other) const { return !IsEqual(other); }

        /// Runs described from the paragraph's start, in text order.
        K2Vector<CharInfo> forwardRuns;
        /// Runs described from the paragraph's end, last run first.
        K2Vector<CharInfo> backwardRuns;
        UID style;
        AttributeBossList overrides;
        IDataBase* database = nullptr;
        /// Text index of the paragraph's start in the source (the range's start for a first paragraph that
        /// began before it).
        int32 start = 0;
        /// The paragraph's length as the paragraph strand reports it.
        int32 length = 0;
    };

    typedef K2Vector<ParaInfo> ParaInfoList;

    /// Lays the leading records over the first paragraphs of [start, end) of the target, cycles the
    /// repeating block over the middle ones and lays the trailing records after them, passing the groups
    /// that the codes hold. Throws CQvNilPtrException when the target has no paragraph strand.
    virtual void ApplyParagraphStyleSequence(const StyleCodeSelection& codes, ITextModel* target, int32 start,
                                             int32 end, const ParaInfoList& leading, const ParaInfoList& repeating,
                                             const ParaInfoList& trailing) = 0;
    /// Collects the paragraph records of [start, end) of the source and splits them into leading records,
    /// one repeating block and trailing records. With start equal to end the lists are left as they are;
    /// throws CQvException "Source item has no style" when the range yields no record.
    virtual void GetParagraphStyleSequence(ITextModel* source, int32 start, int32 end, ParaInfoList& leading,
                                           ParaInfoList& repeating, ParaInfoList& trailing) = 0;
};

typedef IQvStylingCoreUtils::CharInfo CharInfo;
typedef IQvStylingCoreUtils::ParaInfo ParaInfo;
typedef IQvStylingCoreUtils::ParaInfoList ParaInfoList;
