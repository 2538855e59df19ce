// The one gate for XML text that comes from outside the program (data files, settings files,
// server messages): every TinyXML parse of such text goes through here. TinyXML walks past the
// end of its input when the text stops inside a multi-byte character and recurses once per
// nesting level, so the text is copied behind zero padding, and oversized or too deeply nested
// documents are refused before TinyXML sees them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

class TiXmlDocument;

// Zero bytes kept after the text; TinyXML steps at most three bytes past the terminator.
constexpr size_t kXmlParsePadding = 8;

struct XmlParseLimits
{
    size_t maxBytes = size_t{16} << 20;
    int maxDepth = 256;
    // Take the encoding from the text's declaration or byte-order mark instead of assuming UTF-8.
    bool detectEncoding = false;
};

enum class XmlParseStatus
{
    kOk,
    kEmpty,     // nothing before the first 0 byte
    kTooLarge,  // more than maxBytes before the first 0 byte
    kTooDeep,   // elements nested deeper than maxDepth
    kMalformed, // TinyXML reported an error or found no root element
    kBadBuffer, // ParseXmlBuffer: the buffer does not end in the zero padding
};

// Parses the text up to its first 0 byte. The document holds whatever TinyXML built, also on
// kMalformed (a prefix of the text); it is left empty when the text was refused unparsed.
XmlParseStatus ParseXmlText(std::string_view text, TiXmlDocument& document,
                            const XmlParseLimits& limits = {});

// The same over a buffer the caller filled: the text, then at least kXmlParsePadding zero bytes
// before the end of the buffer. Refused (kBadBuffer) when the bytes after the text's first 0 do
// not fill the padding, so TinyXML never reads outside the buffer.
XmlParseStatus ParseXmlBuffer(std::span<const char> buffer, TiXmlDocument& document,
                              const XmlParseLimits& limits = {});

// Depth of the deepest element whose content TinyXML reads, found by walking the text as TinyXML
// parses it (UTF-8, or the encoding its declaration names when detectEncoding is set) and
// stopping where TinyXML stops with an error; counting stops once past limit.
int XmlElementDepth(std::string_view text, int limit, bool detectEncoding = false);

// A short name of the status for log lines.
const char* XmlParseStatusName(XmlParseStatus status);
