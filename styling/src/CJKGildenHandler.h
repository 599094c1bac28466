#pragma once
#include "AttributeBossList.h"
#include "AttributeClassIDs.h"

#include <memory>
#include <set>

class ITextModel;

/// The 25 character attributes of Chinese, Japanese and Korean typesetting: recognised so that passing
/// styles keeps them on the target (saved and restored around a paragraph-style change, left out of the
/// attribute lists that are applied). Holds no data; made on the stack where needed.
class CJKGildenHandler
{
public:
    /// A saved CJK run: a list holding one attribute, and the range it covered.
    struct SavedRun
    {
        std::shared_ptr<const AttributeBossList> list;
        int32 start;
        int32 length;
    };
    struct ByList
    {
        bool operator()(const SavedRun& a, const SavedRun& b) const { return a.list.get() < b.list.get(); }
    };
    /// Saved runs, ordered by the identity of their lists.
    typedef std::multiset<SavedRun, ByList> SavedRuns;

    /// The class of the attribute that joins neighbouring runs into one CJK run (see ExtendOverCJKRun).
    static constexpr uint32 kJoiningAttrClass = kCJKSetting427DAttrBoss;

    CJKGildenHandler() = default;
    virtual ~CJKGildenHandler();

    /// False for an empty list; otherwise whether the list holds one of the CJK classes.
    virtual bool16 ContainsCJKAttributes(const AttributeBossList& list) const;
    /// Whether a run of positive length of a strand (its IStrand and attribute strand), over
    /// [start, start + length), has a CJK class among its attributes.
    virtual bool16 HasCJKAttributes(ITextModel* model, ClassID strandClass, int32 start, int32 length) const;
    /// Adds, for every CJK attribute (one with IAttrReport) of the character runs over
    /// [start, start + length), a saved run with a new list of just that attribute and the run's range
    /// within [start, start + length).
    virtual void CollectCJKRuns(ITextModel* model, int32 start, int32 length, SavedRuns& runs) const;
    /// Applies each saved list to its range on the character strand (apply-overrides command).
    virtual void ReapplyCJKRuns(ITextModel* model, const SavedRuns& runs) const;
    virtual bool16 IsCJKAttribute(ClassID cls) const;
    /// The given length, plus, when the character run at the position holds kJoiningAttrClass, the lengths
    /// of the runs after it that hold it too, up to the first that does not. The list is not used.
    virtual int32 ExtendOverCJKRun(ITextModel* model, int32 position, int32 length, const AttributeBossList& list) const;
    /// Removes every CJK class from the list.
    virtual void ClearCJKAttributes(AttributeBossList& list) const;
};
