#include "TextHitTest.h"
#include "IDataBase.h"
#include "IGeometry.h"
#include "IMultiColumnTextFrame.h"
#include "ITextFrameUtils.h"
#include "ITextModel.h"
#include "ISession.h"
#include "InterfacePtr.h"
#include "WideString.h"

#include <cmath>

namespace TextHitTest {

bool16 GetIndexAtPoint(const UIDRef& frame, const PMPoint& point, int32* index)
{
    InterfacePtr<ITextFrameUtils> frames(UtilsBoss::QueryUtils<ITextFrameUtils>());
    InterfacePtr<IGeometry> geometry(frame, PMIID(IID_IGEOMETRY));
    if (!frames || !geometry || !frames->IsTextFrame(geometry, 0))
        return kFalse;
    InterfacePtr<IMultiColumnTextFrame> columns(frame.GetDataBase(), frames->GetTextFrameUID(geometry, 0),
                                                PMIID(IID_IMULTICOLUMNTEXTFRAME));
    InterfacePtr<ITextModel> model(columns ? columns->QueryTextModel() : nullptr);
    if (!model)
        return kFalse;
    const PMRect bounds = geometry->GetRootBoundingBox();
    if (point.x < bounds.left || point.x >= bounds.right || point.y < bounds.top || point.y >= bounds.bottom)
        return kFalse;
    const int32 perLine = std::max<int32>(1, static_cast<int32>(std::floor(bounds.Width() / TextMetrics::kCharAdvance)));
    const int32 line = static_cast<int32>(std::floor((point.y - bounds.top) / TextMetrics::kLineHeight));
    const int32 column = static_cast<int32>(std::floor((point.x - bounds.left) / TextMetrics::kCharAdvance));

    const int32 start = model->GetPrimaryStoryThreadStart();
    const int32 end = start + model->GetPrimaryStoryThreadSpan();
    int32 lineStart = start, current = 0;
    while (lineStart < end) {
        int32 paraStart = 0, paraEnd = 0;
        if (!model->GetParagraph(lineStart, &paraStart, &paraEnd))
            return kFalse;
        const int32 lineEnd = std::min({paraEnd, end, lineStart + perLine});
        if (current == line) {
            if (lineStart + column >= lineEnd)
                return kFalse;
            if (index)
                *index = lineStart + column;
            return kTrue;
        }
        lineStart = lineEnd;
        ++current;
    }
    return kFalse;
}

} // namespace TextHitTest
