#pragma once
#include "ITextModel.h"

#include <string>

/// The host's tagged text for the character attributes that plug-ins move through it (IAttrImportExport).
///
///     plain <0x00E9> text<cTag:value>tagged text<cTag:> plain
///
/// Text is ASCII: other units are written "<0xHHHH>", and "<", ">" and "\" are escaped with "\". A tag
/// with a value opens the attribute over the text that follows; the tag with an empty value closes it.
namespace TaggedText {

/// Writes a range of a story (encoding kTaggedTextASCII or kTaggedTextANSI for the attribute values);
/// kFailure for a range outside the text or another encoding.
PUBLIC_DECL ErrorCode Export(const ITextModel* model, int32 start, int32 length, int32 encoding, std::string& out);
/// Inserts tagged text into a story at a position, with the attributes its tags open (directly, like the
/// text model's editing operations). Tags of no known attribute and values an attribute refuses are
/// skipped; kFailure when the text is malformed (nothing is inserted then).
PUBLIC_DECL ErrorCode Import(ITextModel* model, int32 position, const std::string& in);

} // namespace TaggedText
