// The gate for outside XML: texts that end inside a multi-byte character parse without TinyXML
// leaving the buffer (checked against a guard page, so an over-read crashes the test instead of
// reading whatever lies behind), and size, nesting and padding limits refuse before parsing.
#include "core/text/XmlParse.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Texts whose last byte starts a multi-byte character: TinyXML 2.6.2 steps over the terminator
// on these ("<a>" followed by the byte 0xE3 is the global-chat stanza that read past a heap block).
const char* const kCutCharacterTexts[] = {
    "<aaaa>\xE3", "<a>\xF0",     "<a>\xC3",  "<\xE3>\xE3",       "<aaaa>\xF0\x90",
    "<a b='\xE3", "<a>text\xE3", "<!--\xF4", "<a><![CDATA[\xE3", "<a \xF0",
};

// Two pages, the second unreadable: bytes placed at the end of the first page have nothing
// readable behind them.
class GuardedPage
{
public:
    GuardedPage() : m_pageSize(static_cast<size_t>(::sysconf(_SC_PAGESIZE)))
    {
        void* map =
            ::mmap(nullptr, 2 * m_pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        m_base = map == MAP_FAILED ? nullptr : static_cast<char*>(map);
        if (m_base != nullptr)
        {
            ::mprotect(m_base + m_pageSize, m_pageSize, PROT_NONE);
        }
    }
    ~GuardedPage()
    {
        if (m_base != nullptr)
        {
            ::munmap(m_base, 2 * m_pageSize);
        }
    }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    bool IsValid() const { return m_base != nullptr; }
    // The text followed by padding zero bytes, ending exactly at the guard.
    std::span<const char> Place(std::string_view text, size_t padding)
    {
        char* const start = m_base + m_pageSize - text.size() - padding;
        std::memcpy(start, text.data(), text.size());
        std::memset(start + text.size(), 0, padding);
        return {start, text.size() + padding};
    }

private:
    size_t m_pageSize;
    char* m_base = nullptr;
};

std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
    {
        text += "<a>";
    }
    for (int i = 0; i < depth; ++i)
    {
        text += "</a>";
    }
    return text;
}

TEST(XmlParse, TextCutInsideACharacterStaysInsideItsPaddedBuffer)
{
    GuardedPage page;
    ASSERT_TRUE(page.IsValid());
    for (const char* text : kCutCharacterTexts)
    {
        TiXmlDocument document;
        EXPECT_EQ(ParseXmlBuffer(page.Place(text, kXmlParsePadding), document), XmlParseStatus::kMalformed)
            << text;
    }
}

TEST(XmlParse, CopiedTextOfEveryCutCharacterIsMalformedNotACrash)
{
    for (const char* text : kCutCharacterTexts)
    {
        TiXmlDocument document;
        EXPECT_EQ(ParseXmlText(text, document), XmlParseStatus::kMalformed) << text;
    }
}

TEST(XmlParse, BufferWithoutTheFullPaddingIsRefusedUnparsed)
{
    GuardedPage page;
    ASSERT_TRUE(page.IsValid());
    for (size_t padding = 0; padding < kXmlParsePadding; ++padding)
    {
        TiXmlDocument document;
        EXPECT_EQ(ParseXmlBuffer(page.Place("<aaaa>\xE3", padding), document), XmlParseStatus::kBadBuffer)
            << padding;
        EXPECT_EQ(document.FirstChild(), nullptr);
    }
    // A 0 inside the text ends it; the padding is counted from there.
    TiXmlDocument document;
    const std::string text("<a/>\0xyz", 8);
    EXPECT_EQ(ParseXmlBuffer(page.Place(text, kXmlParsePadding), document), XmlParseStatus::kBadBuffer);
    EXPECT_EQ(ParseXmlBuffer(page.Place(std::string("<a/>\0\0\0\0\0\0\0\0", 12), 0), document),
              XmlParseStatus::kOk);
    EXPECT_EQ(ParseXmlBuffer({}, document), XmlParseStatus::kBadBuffer);
}

TEST(XmlParse, WellFormedTextParsesUpToItsFirstZero)
{
    TiXmlDocument document;
    ASSERT_EQ(ParseXmlText(std::string("<r k='v'><c>t\xC3\xA9</c></r>\0<junk", 30), document),
              XmlParseStatus::kOk);
    EXPECT_STREQ(document.RootElement()->Value(), "r");
    EXPECT_STREQ(document.RootElement()->Attribute("k"), "v");
    EXPECT_STREQ(document.RootElement()->FirstChildElement("c")->GetText(), "t\xC3\xA9");
}

TEST(XmlParse, MalformedTextKeepsWhatWasBuiltBeforeTheFault)
{
    TiXmlDocument document;
    EXPECT_EQ(ParseXmlText("<r><c/><d", document), XmlParseStatus::kMalformed);
    ASSERT_NE(document.FirstChildElement(), nullptr);
    EXPECT_NE(document.FirstChildElement()->FirstChildElement("c"), nullptr);
}

TEST(XmlParse, LimitsRefuseBeforeParsing)
{
    struct Case
    {
        std::string text;
        XmlParseLimits limits;
        XmlParseStatus status;
    };
    XmlParseLimits small;
    small.maxBytes = 8;
    XmlParseLimits shallow;
    shallow.maxDepth = 2;
    const Case cases[] = {
        {"", {}, XmlParseStatus::kEmpty},
        {std::string("\0<a/>", 5), {}, XmlParseStatus::kEmpty},
        {"<a>1</a>", small, XmlParseStatus::kOk},
        {"<a>12</a>", small, XmlParseStatus::kTooLarge},
        {Nested(256), {}, XmlParseStatus::kOk},
        {Nested(257), {}, XmlParseStatus::kTooDeep},
        {Nested(100000), {}, XmlParseStatus::kTooDeep},
        {"<a><b/><b/></a>", shallow, XmlParseStatus::kOk},
        {"<a><b><c/></b></a>", shallow, XmlParseStatus::kOk},
        {"<a><b><c></c></b></a>", shallow, XmlParseStatus::kTooDeep},
    };
    for (const Case& c : cases)
    {
        TiXmlDocument document;
        EXPECT_EQ(ParseXmlText(c.text, document, c.limits), c.status) << c.text.substr(0, 40);
        if (c.status != XmlParseStatus::kOk)
        {
            EXPECT_EQ(document.FirstChild(), nullptr) << c.text.substr(0, 40);
        }
    }
}

// The depth of elements TinyXML actually built, the root's children at 1.
int BuiltDepth(const TiXmlNode& parent)
{
    int deepest = 0;
    for (const TiXmlNode* child = parent.FirstChild(); child != nullptr; child = child->NextSibling())
    {
        if (child->ToElement() != nullptr)
        {
            deepest = std::max(deepest, 1 + BuiltDepth(*child));
        }
    }
    return deepest;
}

TEST(XmlParse, DepthIsCountedAsTinyXmlParses)
{
    struct Case
    {
        std::string text;
        bool detectEncoding;
        int depth;
    };
    const std::string deep = std::string(40, 'x');
    const Case cases[] = {
        // A processing instruction ends at its first '>', not at "?>".
        {"<?x><a><b><c>", false, 3},
        {"<?x?><a><b></b></a>", false, 2},
        // A declaration's quoted values may hold '>'.
        {"<?xml version='>'?><a><b/></a>", false, 1},
        // A lead byte takes its continuation bytes whatever they are, so "</a" is text here.
        {"<a>\xF0</a><a><a>", false, 3},
        {"<a b='\xE3'></a>'><c>", false, 2},
        // With the encoding taken from the declaration, the same bytes are single characters.
        {"<?xml encoding='latin1'?><a>\xF0</a><a><a>", true, 2},
        {"<?xml encoding='UTF-8'?><a>\xF0</a><a><a>", true, 3},
        {"\xEF\xBB\xBF<a>\xF0</a><a><a>", true, 3},
        // A numeric reference runs to the next ';' when only digits lie between it and the last
        // '#' or 'x'.
        {"<a>&#<b>#1;<c>", false, 2},
        {"<a>&#x<b>x1;<c>", false, 2},
        {"<a>&#<b>2;<c>", false, 1},
        // A mismatched end tag or a repeated attribute stops the parse; a self-closed element reads no
        // content.
        {"<a></b><c><d>", false, 1},
        {"<a x='1' x='2'><b><c>", false, 0},
        {"<a><b/><c/></a><d><e><f/></e></d>", false, 2},
        // Comments, CDATA and unknown nodes pass over what looks like tags.
        {"<a><!-- <b><c> --><![CDATA[<d>]]><!DOCTYPE <e>><f>", false, 2},
        {"<a>\n  <" + deep + " k = \"v\" j='w'>text &amp; more</" + deep + " ></a>", false, 2},
    };
    for (const Case& c : cases)
    {
        const int depth = XmlElementDepth(c.text, 100, c.detectEncoding);
        EXPECT_EQ(depth, c.depth) << c.text;
        // What TinyXML builds: every counted element, and at most a self-closed or broken one more.
        TiXmlDocument document;
        document.Parse(c.text.c_str(), nullptr,
                       c.detectEncoding ? TIXML_ENCODING_UNKNOWN : TIXML_ENCODING_UTF8);
        const int built = BuiltDepth(document);
        EXPECT_LE(depth, built) << c.text;
        EXPECT_LE(built, depth + 1) << c.text;
    }
}

TEST(XmlParse, AProcessingInstructionNoLongerHidesDeepNesting)
{
    // Once the whole nesting passed as the instruction's body and TinyXML recursed through it.
    TiXmlDocument document;
    EXPECT_EQ(ParseXmlText("<?x>" + Nested(100000), document), XmlParseStatus::kTooDeep);
    EXPECT_EQ(document.FirstChild(), nullptr);
    // A UTF-8 lead byte before each end tag hides it from a scan that reads bytes one by one.
    std::string hidden;
    for (int i = 0; i < 300; ++i)
    {
        hidden += "<a>\xF0</a>";
    }
    EXPECT_EQ(ParseXmlText(hidden, document), XmlParseStatus::kTooDeep);
}

TEST(XmlParse, DepthPassesOverCommentsDeclarationsCdataAndQuotedBrackets)
{
    const int limit = 10;
    EXPECT_EQ(XmlElementDepth("<?xml version='1.0'?><a><!-- <b><c> --><d/></a>", limit), 1);
    EXPECT_EQ(XmlElementDepth("<a><![CDATA[<b><c>]]><!DOCTYPE x><e k='>' j=\"<f>\"></e></a>", limit), 2);
    EXPECT_EQ(XmlElementDepth("<a><b></b><b><c>", limit), 3);
    EXPECT_EQ(XmlElementDepth(Nested(50), limit), limit + 1) << "counting stops past the limit";
}
} // namespace
