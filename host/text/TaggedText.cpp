#include "TaggedText.h"

#include "IAttrImportExport.h"
#include "IAttributeStrand.h"
#include "InterfacePtr.h"
#include "MemoryXferBytes.h"
#include "ObjectModel.h"
#include "StreamUtil.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace {

// Only ASCII is written as it stands: 'A' stays 'A', '<' becomes "\<", and a unit 0xE9 becomes
// "<0x00E9>". Each unit of a surrogate pair is escaped on its own.
void AppendTextUnit(UTF16TextChar c, std::string& out)
{
    if (c == u'<' || c == u'>' || c == u'\\') {
        out.push_back('\\');
        out.push_back(static_cast<char>(c));
    } else if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else {
        char escape[16];
        std::snprintf(escape, sizeof escape, "<0x%04X>", static_cast<unsigned>(c));
        out += escape;
    }
}

// Returns the bytes the attribute wrote to a memory stream, unchanged; without IAttrImportExport
// or a stream it returns an empty string.
std::string ExportValue(const IPMUnknown* attr, int32 encoding)
{
    InterfacePtr<IAttrImportExport> io(static_cast<IAttrImportExport*>(attr->QueryInterface(PMIID(IID_IATTRIMPORTEXPORT))));
    MemoryXferBytes bytes;
    InterfacePtr<IPMStream> stream(StreamUtil::CreateMemoryStreamWrite(&bytes));
    if (!io || !stream)
        return std::string();
    io->ExportValue(stream.get(), encoding, nullptr);
    stream->Close();
    const std::vector<uint8>& data = bytes.Bytes();
    return std::string(data.begin(), data.end());
}

/// Reads a hexadecimal escape body ("0xHHHH" or "HHHH"); false when it is none.
bool ReadEscape(const std::string& body, UTF16TextChar& c)
{
    // Example: "0x00e9" loses its prefix, and the digits "00e9" build 0xE9 four bits at a time.
    // Anything but exactly four hex digits after an optional prefix is refused.
    std::string hex = body;
    if (hex.size() == 6 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X'))
        hex = hex.substr(2);
    if (hex.size() != 4)
        return false;
    unsigned v = 0;
    for (char h : hex) {
        v <<= 4;
        if (h >= '0' && h <= '9')
            v |= unsigned(h - '0');
        else if (h >= 'A' && h <= 'F')
            v |= unsigned(h - 'A' + 10);
        else if (h >= 'a' && h <= 'f')
            v |= unsigned(h - 'a' + 10);
        else
            return false;
    }
    c = static_cast<UTF16TextChar>(v);
    return true;
}

/// The attribute class whose tag or short tag is the name, made for IAttrImportExport; null when none.
IAttrImportExport* CreateAttributeForTag(const std::string& name)
{
    // Takes the first service provider whose tag or short tag matches. The AddRef keeps the object
    // alive when io releases it, so the caller owns one reference.
    for (ClassID cls : ObjectModel::Instance().ServiceProviders(ServiceID(kTaggedTextAttrService))) {
        InterfacePtr<IAttrImportExport> io(
            static_cast<IAttrImportExport*>(CreateObject(cls, PMIID(IID_IATTRIMPORTEXPORT))));
        if (io && (io->GetTagName().GetUTF8String() == name || io->GetShortTagName().GetUTF8String() == name)) {
            io->AddRef();
            return io.get();
        }
    }
    return nullptr;
}

void AppendUnit(WideString& text, UTF16TextChar c)
{
    text.AppendUnits(&c, &c + 1);
}

struct Segment
{
    WideString text;
    AttributeBossList attrs;
};

} // namespace

namespace TaggedText {

ErrorCode Export(const ITextModel* model, int32 start, int32 length, int32 encoding, std::string& out)
{
    if (!model || start < 0 || length < 0 || start + length > model->TotalLength() ||
        (encoding != kTaggedTextASCII && encoding != kTaggedTextANSI))
        return kFailure;
    InterfacePtr<IAttributeStrand> strand(static_cast<IAttributeStrand*>(
        model->QueryStrand(ClassID(kCharAttrStrandBoss), PMIID(IID_IATTRIBUTESTRAND))));
    if (!strand)
        return kFailure;
    int32 position = start;
    const int32 end = start + length;
    while (position < end) {
        int32 count = 0;
        // max(1, count) makes the loop advance even for a count of 0, and min cuts the last run at
        // end: position 10, count 5, end 12 gives runEnd 12.
        const AttributeBossList attrs = strand->GetRunAttributes(position, &count);
        const int32 runEnd = std::min(end, position + std::max(1, count));
        std::vector<std::pair<std::string, std::string>> tags;
        for (int32 i = 0; i < attrs.CountBosses(); ++i) {
            InterfacePtr<IAttrImportExport> io(
                static_cast<IAttrImportExport*>(attrs.QueryBossN(i, PMIID(IID_IATTRIMPORTEXPORT))));
            if (io)
                tags.emplace_back(io->GetTagName().GetUTF8String(), ExportValue(io.get(), encoding));
        }
        for (const auto& tag : tags)
            out += "<" + tag.first + ":" + tag.second + ">";
        for (int32 i = position; i < runEnd; ++i)
            AppendTextUnit(model->GetChar(i), out);
        for (auto it = tags.rbegin(); it != tags.rend(); ++it)
            out += "<" + it->first + ":>";
        position = runEnd;
    }
    return kSuccess;
}

ErrorCode Import(ITextModel* model, int32 position, const std::string& in)
{
    if (!model)
        return kFailure;
    std::vector<Segment> segments(1);
    std::vector<std::pair<std::string, InterfacePtr<IAttrImportExport>>> open;
    auto startSegment = [&]() {
        Segment s;
        for (const auto& o : open)
            s.attrs.ApplyAttribute(o.second.get());
        segments.push_back(std::move(s));
    };
    size_t i = 0;
    while (i < in.size()) {
        const char c = in[i];
        // A backslash takes the next byte literally; a trailing backslash fails the import.
        if (c == '\\') {
            if (i + 1 >= in.size())
                return kFailure;
            // Bytes are widened one by one, so a byte from 0x80 up becomes the unit of that value;
            // it is not decoded as UTF-8.
            AppendUnit(segments.back().text, UTF16TextChar(static_cast<unsigned char>(in[i + 1])));
            i += 2;
            continue;
        }
        if (c == '>')
            return kFailure;
        if (c != '<') {
            AppendUnit(segments.back().text, UTF16TextChar(static_cast<unsigned char>(c)));
            ++i;
            continue;
        }
        // A tag: "<0xHHHH>", or "<name:value>" whose value may hold escapes.
        const size_t close = in.find('>', i);
        if (close == std::string::npos)
            return kFailure;
        UTF16TextChar escaped = 0;
        if (ReadEscape(in.substr(i + 1, close - i - 1), escaped)) {
            AppendUnit(segments.back().text, escaped);
            i = close + 1;
            continue;
        }
        const size_t colon = in.find(':', i);
        if (colon == std::string::npos || colon > close)
            return kFailure;
        const std::string name = in.substr(i + 1, colon - i - 1);
        WideString value;
        size_t j = colon + 1;
        for (;;) {
            if (j >= in.size())
                return kFailure;
            if (in[j] == '>')
                break;
            // Inside a value an escape adds its unit; a '<' that starts no valid escape is kept as
            // an ordinary character.
            if (in[j] == '<') {
                const size_t end = in.find('>', j);
                if (end != std::string::npos && ReadEscape(in.substr(j + 1, end - j - 1), escaped)) {
                    AppendUnit(value, escaped);
                    j = end + 1;
                    continue;
                }
            }
            AppendUnit(value, UTF16TextChar(static_cast<unsigned char>(in[j])));
            ++j;
        }
        i = j + 1;
        // An empty value closes the last-opened tag of that name; std::next(it).base() is the
        // forward iterator to that element. Closing a name that is not open still starts a
        // segment.
        if (value.empty()) {
            for (auto it = open.rbegin(); it != open.rend(); ++it)
                if (it->first == name) {
                    open.erase(std::next(it).base());
                    break;
                }
        } else {
            // An unknown tag, or a value the attribute refuses, skips startSegment, so following
            // text joins the current segment.
            InterfacePtr<IAttrImportExport> attr(CreateAttributeForTag(name));
            if (!attr)
                continue;
            attr->BeginImport();
            if (attr->ImportValue(PMString(value)) != 0)
                continue;
            open.emplace_back(name, attr);
        }
        startSegment();
    }
    WideString all;
    for (const Segment& s : segments)
        all.Append(s.text);
    if (all.empty())
        return kSuccess;
    // All text goes in with one Insert; a refused insertion leaves the story unchanged and its
    // error is returned.
    const ErrorCode inserted = model->Insert(position, all);
    if (inserted != kSuccess)
        return inserted;
    int32 at = position;
    // Segments lie back to back from position. On an error, the segments before the failing one
    // already have their attributes.
    for (const Segment& s : segments) {
        const int32 n = s.text.NumUTF16TextChars();
        if (n > 0 && !s.attrs.IsEmpty()) {
            const ErrorCode applied = model->ApplyAttributes(ClassID(kCharAttrStrandBoss), at, n, s.attrs);
            if (applied != kSuccess)
                return applied;
        }
        at += n;
    }
    return kSuccess;
}

} // namespace TaggedText
