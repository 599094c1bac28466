/*
 * Writes pugixml trees into host streams and loads documents from host files and streams, with
 * each operation wrapped in trace lines and timers at area "vexd". WriteToStream sends pugixml's
 * output through IPMStream_xml_writer. It adds a declaration to a document that lacks one and
 * drops indentation for deeply nested trees. LoadFromIDFile reads a file whole into memory, wraps
 * the bytes in a memory stream and passes that to LoadFromStream. LoadFromStream copies the stream
 * into a buffer allocated by pugixml and parses it in place, and both loaders reset the document
 * when parsing fails.
 */
#include "PugiXMLUtils.h"

#include "ISession.h"
#include "InterfacePtr.h"
#include "LogLine.h"
#include "MemoryXferBytes.h"
#include "QvTimer.h"
#include "RegularFile.h"
#include "StreamUtil.h"

#include <memory>
#include <vector>

namespace {

const char* const kArea = "vexd";

/// Entry and exit lines of an operation at area "vexd", level 2, with the indentation raised between.
class Trace
{
public:
    // The indentation increaser exists only when the entry line was actually written, so Exit has
    // nothing to lower when tracing was off at entry.
    explicit Trace(const char* entry)
    {
        InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
        if (logging && logging->IsEnabled(kArea, kQvLogTrace)) {
            LogLineUnchecked(logging, kArea, kQvLogTrace, "%s", entry);
            fIndent.reset(new IndentIncreaser);
        }
    }
    /// Writes the exit line (when enabled) after lowering the indentation.
    template <class... Args>
    void Exit(const char* format, Args... args)
    {
        InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
        if (logging && logging->IsEnabled(kArea, kQvLogTrace)) {
            // The indentation is lowered before the exit line is written, so the exit line sits at
            // the same level as the entry line.
            if (fIndent && fIndent->IsArmed())
                fIndent->Disarm();
            // With no arguments the text goes through "%s", so a '%' in it is printed as is rather
            // than read as a conversion.
            if constexpr (sizeof...(Args) == 0)
                LogLineUnchecked(logging, kArea, kQvLogTrace, "%s", format);
            else
                LogLineUnchecked(logging, kArea, kQvLogTrace, format, args...);
        }
    }

private:
    std::unique_ptr<IndentIncreaser> fIndent;
};

// Writes a single line at the given level, only when a logging interface exists and that level is
// enabled for the area.
template <class... Args>
void Line(int32 level, const char* format, Args... args)
{
    InterfacePtr<IQvLogging> logging(UtilsBoss::QueryUtils<IQvLogging>());
    if (logging && logging->IsEnabled(kArea, level))
        LogLineUnchecked(logging, kArea, level, format, args...);
}

/// Trees nested deeper than this are written one node a line without indentation: indenting by depth makes
/// the output grow with the square of the nesting.
constexpr int kMaxIndentedDepth = 64;

/// Whether the subtree under node goes more than limit levels deep (walked without recursion).
bool DeeperThan(pugi::xml_node node, int limit)
{
    // Depth-first walk: step down to a first child while counting depth, and when a node has no
    // next sibling, climb until one has a next sibling or node itself is reached.
    pugi::xml_node n = node;
    int depth = 0;
    for (;;) {
        if (n.first_child()) {
            n = n.first_child();
            // Example with limit 1: node, then child (depth 1, not over), then grandchild (depth
            // 2), so true is returned as soon as the grandchild is reached.
            if (++depth > limit)
                return true;
            continue;
        }
        // Climbing stops at node, so the walk never leaves the subtree even when node has siblings
        // of its own; a childless node returns false right away.
        while (n != node && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        if (n == node)
            return false;
        n = n.next_sibling();
    }
}

// Builds a result that carries only a status, used as the default that a successful load
// overwrites.
pugi::xml_parse_result MakeResult(pugi::xml_parse_status status)
{
    pugi::xml_parse_result r;
    r.status = status;
    r.offset = 0;
    r.encoding = pugi::encoding_auto;
    return r;
}

} // namespace

// Takes a reference so the stream stays alive while pugixml writes; the destructor gives it back,
// and a null stream is accepted with all writes dropped.
IPMStream_xml_writer::IPMStream_xml_writer(IPMStream* stream) : fStream(stream)
{
    if (fStream)
        fStream->AddRef();
}

IPMStream_xml_writer::~IPMStream_xml_writer()
{
    if (fStream)
        fStream->Release();
}

void IPMStream_xml_writer::write(const void* data, size_t size)
{
    if (!fStream)
        return;
    const uint8* bytes = static_cast<const uint8*>(data);
    while (size > 0) {
        // XferByte takes a 32-bit count, so large writes are split: 0x50000000 bytes go as
        // 0x40000000 and then 0x10000000.
        const uint32 chunk = size > 0x40000000u ? 0x40000000u : static_cast<uint32>(size);
        const uint32 done = fStream->XferByte(const_cast<uint8*>(bytes), chunk);
        // A transfer of zero bytes stops the loop so it cannot spin; the remaining bytes are
        // dropped, since write has no way to report it.
        if (done == 0)
            return;
        // Advancing by the bytes actually taken means a partial transfer is followed by another
        // call for the rest.
        bytes += done;
        size -= done;
    }
}

namespace PugiXMLUtils {

void WriteToStream(pugi::xml_node node, IPMStream* stream)
{
    // The trace lives outside the inner block, so the timer has reported and the writer has
    // released the stream before the exit line is written.
    Trace trace("<PugiXMLUtils::WriteToStream>");
    {
        QvTimer total("vexdTotal");
        IPMStream_xml_writer writer(stream);
        const char* const indent = DeeperThan(node, kMaxIndentedDepth) ? "" : "\t";
        // The declaration is prepended into the caller's own tree, because node is a handle to
        // that tree and not a copy.
        if (node.type() == pugi::node_document) {
            pugi::xml_node first = node.first_child();
            if (!first || first.type() != pugi::node_declaration) {
                pugi::xml_node decl = node.prepend_child(pugi::node_declaration);
                decl.set_name("xml");
                decl.append_attribute("version").set_value("1.0");
                decl.append_attribute("encoding").set_value("UTF-8");
                decl.append_attribute("standalone").set_value("yes");
            }
            // What xml_document::save writes for a document that has its declaration: UTF-8, no BOM.
            node.print(writer, indent, pugi::format_indent, pugi::encoding_auto, 0);
        } else if (node) {
            node.print(writer, indent, pugi::format_indent, pugi::encoding_auto, 0);
        }
        total.Report("PugiXMLUtils::WriteToStream - Total", 20);
    }
    trace.Exit("</PugiXMLUtils::WriteToStream>");
}

pugi::xml_parse_result LoadFromIDFile(IDFile file, pugi::xml_document& document, std::string* refusal,
                                      uint64 maxBytes)
{
    Trace trace("<PugiXMLUtils::LoadFromIDFile>");
    // The internal-error default stays when the file cannot be read or the stream is unusable, and
    // in those cases the document is not touched.
    pugi::xml_parse_result result = MakeResult(pugi::status_internal_error);
    // The file is read whole first, so that nothing but a regular file of a bounded size reaches the parser.
    std::vector<uint8> bytes;
    std::string reason;
    std::unique_ptr<MemoryXferBytes> content;
    if (file.IsEmpty())
        reason = "no file";
    else if (RegularFile::ReadAll(file.GetPath(), maxBytes, bytes, reason))
        content.reset(new MemoryXferBytes(std::move(bytes)));
    // refusal receives the reason only when no content was read, and is emptied on success.
    if (refusal)
        *refusal = content ? std::string() : reason;
    InterfacePtr<IPMStream> stream(content ? StreamUtil::CreateMemoryStreamRead(content.get(), 0, 1) : nullptr);
    if (stream) {
        const int32 state = stream->GetStreamState();
        // A stream in the failure or closed state is skipped, which keeps the internal-error
        // result.
        if (state != IPMStream::kFailure && state != IPMStream::kClosed) {
            stream->Seek(0, IXferBytes::kSeekFromStart);
            result = LoadFromStream(stream, document);
            if (!result) {
                Line(kQvLogError,
                     "<LoadFromIDFile error=[failed to parse: result.status=[%d] result.offset=[%d] "
                     "result.description=[%s]]/>",
                     static_cast<int>(result.status), static_cast<int>(result.offset), result.description());
                // LoadFromStream already resets on failure; this call repeats it.
                document.reset();
            }
            stream->Close();
        }
    }
    trace.Exit("</PugiXMLUtils::LoadFromIDFile result.status_ok=[%s]>",
               result.status == pugi::status_ok ? "true" : "false");
    return result;
}

pugi::xml_parse_result LoadFromStream(IPMStream* stream, pugi::xml_document& document)
{
    Trace trace("<PugiXMLUtils::LoadFromStream>");
    QvTimer step("vexd");
    QvTimer total("vexdTotal");
    pugi::xml_parse_result result = MakeResult(pugi::status_io_error);

    // The length comes from seeking to the end; a null stream gives 0 and leaves ready false, so
    // the result stays io_error.
    const uint64 length = stream ? stream->Seek(0, IXferBytes::kSeekFromEnd) : 0;
    Line(kQvLogDump, "PugiXMLUtils::LoadFromStream dataLength=[%d]", static_cast<int>(length));
    void* buffer = nullptr;
    bool ready = false;
    // Lengths beyond 32 bits are refused because XferByte takes a 32-bit count; the result then
    // stays io_error.
    if (stream && length <= 0xFFFFFFFFull) {
        stream->Seek(0, IXferBytes::kSeekFromStart);
        // pugixml's own allocation, so that the document can free the buffer it takes over.
        buffer = length ? pugi::get_memory_allocation_function()(static_cast<size_t>(length)) : nullptr;
        if (length && !buffer) {
            result = MakeResult(pugi::status_out_of_memory);
        } else {
            const uint32 read = length ? stream->XferByte(static_cast<uint8*>(buffer), static_cast<uint32>(length)) : 0;
            ready = read == length; // a short read is a failure, never a parse of what happens to be there
        }
    }
    step.Report("PugiXMLUtils::LoadFromStream - Copy memory", 20);
    step.Restart();

    // The document is cleared before parsing, so every failure inside this function leaves it
    // empty.
    document.reset();
    if (ready) {
        // An empty stream is parsed as an empty buffer, which pugixml reports as having no
        // document element; that result is logged as an error below.
        if (length) {
            result = document.load_buffer_inplace_own(buffer, static_cast<size_t>(length), kParseOptions,
                                                      pugi::encoding_auto);
            buffer = nullptr; // the document owns it now, also when parsing fails
        } else {
            result = document.load_buffer("", 0, kParseOptions, pugi::encoding_auto);
        }
    }
    // This frees the buffer only when it was never handed to the document, that is, after a short
    // read.
    if (buffer)
        pugi::get_memory_deallocation_function()(buffer);
    if (!result) {
        Line(kQvLogError,
             "PugiXMLUtils::LoadFromStream failed to parse: result.status=[%d] result.offset=[%d] "
             "result.description=[%s]",
             static_cast<int>(result.status), static_cast<int>(result.offset), result.description());
        document.reset();
    }
    step.Report("PugiXMLUtils::LoadFromStream - Parse", 20);
    step.Restart();
    total.Report("PugiXMLUtils::LoadFromStream - Total", 0);
    // The root name is an empty string when the document is empty.
    trace.Exit("</PugiXMLUtils::LoadFromStream root=[%s]>", document.document_element().name());
    return result;
}

} // namespace PugiXMLUtils
