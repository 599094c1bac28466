#pragma once
#include "IDs.h"

class ITextModel;
class IPMUnknown;

namespace TextStrands {

/// The run and text-data views of a story's strands (IStrand of the paragraph and character strands,
/// ITextDataStrand of kTextDataStrandBoss) asked of its text model (one reference); null for any other pair.
PUBLIC_DECL IPMUnknown* QueryStrandView(const ITextModel* model, ClassID strandClass, PMIID iid);

} // namespace TextStrands
