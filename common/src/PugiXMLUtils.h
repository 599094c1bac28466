#pragma once
#include "IDFile.h"
#include "IPMStream.h"

#include <pugixml.hpp>
#include <string>

/// pugixml documents over host files and streams, traced at area "vexd".
namespace PugiXMLUtils {

/// The parse options used for every load: processing instructions, comments, CDATA, escapes, end-of-line
/// normalisation, whitespace conversion in attribute values and a lone whitespace text child.
constexpr unsigned int kParseOptions = pugi::parse_pi | pugi::parse_comments | pugi::parse_cdata |
                                       pugi::parse_escapes | pugi::parse_eol | pugi::parse_wconv_attribute |
                                       pugi::parse_ws_pcdata_single;

/// Writes a document (a declaration version 1.0, UTF-8, standalone is added first when it has none) or a
/// node, indented with tabs; a tree nested more than 64 levels deep (the text of an element counts as a
/// level) is written one node a line without indentation.
void WriteToStream(pugi::xml_node node, IPMStream* stream);
/// What a file loaded with LoadFromIDFile may hold at most.
constexpr uint64 kMaxFileBytes = 1024 * 1024;

/// Loads a file; status 4 (internal error), with the document as it was, when it cannot be read: when it is
/// missing or unreadable, is no regular file (a link at the path is not followed and a FIFO is never
/// waited for) or holds more than maxBytes. refusal (when given) then tells why, and is emptied otherwise.
/// A failed parse leaves the document empty.
pugi::xml_parse_result LoadFromIDFile(IDFile file, pugi::xml_document& document, std::string* refusal = nullptr,
                                      uint64 maxBytes = kMaxFileBytes);
/// Loads everything from the stream's start to its end.
pugi::xml_parse_result LoadFromStream(IPMStream* stream, pugi::xml_document& document);

} // namespace PugiXMLUtils

/// A pugixml writer into a host stream (holds one reference of it).
class IPMStream_xml_writer : public pugi::xml_writer
{
public:
    explicit IPMStream_xml_writer(IPMStream* stream);
    ~IPMStream_xml_writer() override;
    IPMStream_xml_writer(const IPMStream_xml_writer&) = delete;
    IPMStream_xml_writer& operator=(const IPMStream_xml_writer&) = delete;
    void write(const void* data, size_t size) override;

private:
    IPMStream* fStream;
};
