#pragma once
#include "IPMUnknown.h"

class IControlView;
class IDocument;
class IDataBase;

enum : uint32 {
    IID_IVIEWUTILS = 0x1D03E,
    kViewUtilsImpl = 0x4B,
};

/// The host's layout views of documents (on the utilities boss). The host is headless: a document's views
/// are its layout windows, which redraw the document's text whenever they are invalidated; the front view
/// is the one layout view of the active context, which shows the front document.
class IViewUtils : public IPMUnknown
{
public:
    DECLARE_DEFAULT_IID(IID_IVIEWUTILS);

    /// Invalidates every view of the document, so that each redraws.
    virtual void InvalidateViews(const IDocument* document) = 0;
    /// The front document: the most recently made or opened document still open (borrowed), or null.
    virtual IDocument* GetFrontDocument() const = 0;
    /// The front layout view (one reference): the active context's view while a document is open, else null.
    virtual IControlView* QueryFrontView() const = 0;
    /// The document of the front layout view (one reference), or null when no document is open.
    virtual IDocument* QueryFrontLayoutDocument() const = 0;
};

/// What the views of the open documents have done.
namespace DocumentViews {

/// How often the views of a document's database were invalidated since the host started.
PUBLIC_DECL int32 CountInvalidations(const IDataBase* document);

} // namespace DocumentViews
