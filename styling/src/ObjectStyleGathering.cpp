/*
 * Reads the transparency attributes of one effect group from a graphic style and writes them onto
 * target items, and fits target items to a source item's transform class and size.
 * GroupAttributeIDs holds a fixed table of attribute IDs for each group.
 * GatherObjectStyleAttributes builds one record for each selected placement bit and each group ID,
 * reading each value from the style through ITransparencyUtils, and then sends every record in a
 * single WriteValues call. MatchTargetGeometry reads the source bounds once. For each target it
 * may then copy the source transform, and it resizes the target to the source's width and height
 * around the target's own centre.
 */
#include "ObjectStyleGathering.h"

#include "GraphicStyleDescriptor.h"
#include "IAttributeValueUtils.h"
#include "IGeometryUtils.h"
#include "IGraphicStyleLookup.h"
#include "ISession.h"
#include "ITextFrameUtils.h"
#include "ITransformUtils.h"
#include "ITransparencyUtils.h"
#include "InterfacePtr.h"

namespace {

// Every integer from first to last inclusive, ascending; empty when first is greater than last.
// Range(3, 5) gives {3, 4, 5}.
std::vector<int32> Range(int32 first, int32 last)
{
    std::vector<int32> out;
    for (int32 id = first; id <= last; ++id)
        out.push_back(id);
    return out;
}

} // namespace

namespace ObjectStyleGathering {

const std::vector<int32>& GroupAttributeIDs(int32 group)
{
    // Built once, on the first call. The index into this table is the group number, so groups 0 to
    // 9 are its ten entries in order. The first four entries list their IDs one by one in
    // gathering order; the other six are contiguous ranges.
    static const std::vector<std::vector<int32>> groups = {
        {0x0, 0x1, 0x2, 0x3},
        {0x4, 0x5, 0x6, 0x8, 0x9, 0xA, 0x10, 0x11, 0x12, 0x2775, 0x2776, 0x2777},
        {0xB, 0xC, 0xF, 0x13, 0x27D9},
        {0x283D, 0x283F, 0x2840, 0x2841, 0x283E, 0x2842, 0x2843, 0x2844, 0x2845, 0x2846},
        Range(0x28A1, 0x28A8),
        Range(0x2905, 0x290D),
        Range(0x2969, 0x2978),
        Range(0x29CD, 0x29D4),
        Range(0x2A31, 0x2A39),
        Range(0x2A95, 0x2A9D),
    };
    // Returned for a group outside the table, so a caller gets a valid reference and its loop runs
    // zero times.
    static const std::vector<int32> none;
    return group >= 0 && group < static_cast<int32>(groups.size()) ? groups[static_cast<size_t>(group)] : none;
}

// Reads one value for each set bit among the low four bits of placeMask and for each ID of the
// group, then writes all of them onto targets in one call. Returns kSuccess for a group outside 0
// to 9, and also when no bit is set (nothing is written). Returns kFailure without the
// transparency utilities, and otherwise the result of the write.
int32 GatherObjectStyleAttributes(const IGraphicStyleLookup* lookup, const GraphicStyleDescriptor* style,
                                  int32 group, int32 placeMask, const UIDList& targets)
{
    if (group < 0 || group > 9)
        return kSuccess;
    InterfacePtr<ITransparencyUtils> utils(UtilsBoss::QueryUtils<ITransparencyUtils>());
    // Optional; used only to put a default value into a record whose read failed.
    InterfacePtr<IAttributeValueUtils> values(UtilsBoss::QueryUtils<IAttributeValueUtils>());
    if (!utils)
        return kFailure;
    int32 result = kSuccess;
    std::vector<ITransparencyUtils::Record> records;
    for (int32 bit = 0; bit < 4; ++bit) {
        if (!(placeMask & (1 << bit)))
            continue;
        for (int32 id : GroupAttributeIDs(group)) {
            ITransparencyUtils::Record record;
            // Bit b selects placement b + 1. A mask of 5 (bits 0 and 2) gathers every ID for
            // placement 1, then every ID again for placement 3.
            record.key = utils->MakeKey(id, bit + 1);
            record.kind = utils->GetValueKind(record.key);
            // Only the status of the last read survives in result, and the write's status replaces
            // it whenever any record was gathered.
            result = utils->ReadValue(record.key, &record, style);
            // A read that failed is gathered as what the source shows without its own setting.
            if (result != kSuccess && values)
                values->GetDefaultValue(record.key, &record.value);
            // A colour names its swatch with its class, so that the write checks it in the targets; one the
            // source's database does not hold reads as none.
            if (record.kind == static_cast<int32>(GraphicValueType::kSwatch) &&
                (!lookup || !lookup->CompleteValue(record.value)))
                record.value = GraphicValue::Swatch(kInvalidUID);
            records.push_back(record);
        }
    }
    return records.empty() ? result : utils->WriteValues(records, targets, 0, 0);
}

// Stops at the first command that fails and returns its error. A target whose bounds cannot be
// read returns kFailure at once, and targets handled before it stay changed.
ErrorCode MatchTargetGeometry(const UIDRef& source, const UIDList& targets, bool16 transform, bool16 size)
{
    InterfacePtr<ITransformUtils> tu(UtilsBoss::QueryUtils<ITransformUtils>());
    InterfacePtr<IGeometryUtils> gu(UtilsBoss::QueryUtils<IGeometryUtils>());
    InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
    if (!tu || !gu)
        return kFailure;
    const int32 sourceClass = tu->GetTransformClass(source);
    PMRect s;
    if (!gu->GetBounds(source, &s))
        return kFailure;
    ErrorCode result = kSuccess;
    for (int32 i = 0; i < targets.Length() && result == kSuccess; ++i) {
        const UIDRef target = targets.GetRef(i);
        InterfacePtr<IPMUnknown> item(target, PMIID(IID_IGEOMETRY));
        // When transform is set, text frames are skipped entirely if the source's transform class
        // is 0 or 1.
        if (transform && frames && frames->IsTextFrame(item) && sourceClass <= 1)
            continue;
        const int32 targetClass = tu->GetTransformClass(target);
        PMRect t;
        if (!gu->GetBounds(target, &t))
            return kFailure;
        if (transform && (targetClass == 6 || targetClass == 7 || targetClass == 9 || targetClass != sourceClass))
            result = tu->CopyTransform(source, target, ITransformUtils::kAsCommand);
        if (result == kSuccess && (transform || size)) {
            const PMPoint c = PMRectUtils::GetCenter(t);
            // Keeps the target's centre and takes the source's size. A target centred at (100, 50)
            // and a 40 by 20 source give the rect (80, 40, 120, 60).
            const PMReal left = c.x - s.Width() / 2, top = c.y - s.Height() / 2;
            result = gu->ResizeItems(UIDList(target), PMRectUtils::Make(left, top, left + s.Width(), top + s.Height()),
                                     IGeometryUtils::kAsCommand);
        }
    }
    return result;
}

} // namespace ObjectStyleGathering
