#pragma once
#include "GraphicIDs.h"
#include "PMMatrix.h"
#include "UIDList.h"

/// Reference-point positions: 0 top left, 1 top centre, 2 top right, 3 left centre, 4 centre, 5 right
/// centre, 6 bottom left, 7 bottom centre, 8 bottom right.
///
/// The position in force is reached as the layout does: the view utilities give the front layout
/// document; while there is one, the selection utilities give the active selection's reference-point
/// suite, whose position is the session's setting.
class IReferencePointSuite : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IREFERENCEPOINTSUITE);
    /// The position for a kind of use (0: transforming items; the host keeps one position for all).
    virtual int32 GetPosition(int32 use) const = 0;
    /// Sets the session's position (one out of range is ignored).
    virtual void SetPosition(int32 position) = 0;
};

/// The session's reference-point setting (on the session's workspace, saved with the session).
class IReferencePointData : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IREFERENCEPOINTDATA);
    virtual int32 GetPosition() const = 0;
    virtual void SetPosition(int32 position) = 0;
};

/// Reference points of items (on the utilities boss).
class IReferencePointUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IREFERENCEPOINTUTILS);
    /// The point of a position on the union of the items' bounds, in their parents' coordinates; the
    /// origin when no item has geometry; the centre for a position out of range.
    virtual PMPoint GetReferencePoint(const UIDList& items, int32 position) const = 0;
};
