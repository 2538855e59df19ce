// Fuzz target: the XML gate's depth count against TinyXML itself. The first byte picks UTF-8 or
// the encoding the text declares; the rest is the text. The gate must count every element whose
// content TinyXML read (at most one more, self-closed or broken, is built below them) and nothing
// TinyXML never reached; texts deeper than a real file are left unparsed.
#include "core/text/XmlParse.h"

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
int BuiltElementDepth(const TiXmlDocument& document)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> pending = {{&document, 0}};
    while (!pending.empty())
    {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling())
        {
            if (child->ToElement() != nullptr)
            {
                deepest = std::max(deepest, depth + 1);
                pending.emplace_back(child, depth + 1);
            }
        }
    }
    return deepest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool detectEncoding = (data[0] & 1) != 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    text.resize(std::strlen(text.c_str()));
    constexpr int kDeepest = 1000;
    const int depth = XmlElementDepth(text, kDeepest, detectEncoding);
    if (depth > kDeepest)
        return 0;
    std::vector<char> padded(text.size() + kXmlParsePadding, '\0');
    std::memcpy(padded.data(), text.data(), text.size());
    TiXmlDocument document;
    document.Parse(padded.data(), nullptr, detectEncoding ? TIXML_ENCODING_UNKNOWN : TIXML_ENCODING_UTF8);
    const int built = BuiltElementDepth(document);
    if (built > depth + 1 || depth > built)
        std::abort();
    return 0;
}
