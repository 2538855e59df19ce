// The gate for outside XML: texts that end inside a multi-byte character parse without TinyXML
// leaving the buffer (checked against a guard page, so an over-read crashes the test instead of
// reading whatever lies behind), and size, nesting and padding limits refuse before parsing.
#include "core/text/XmlParse.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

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

TEST(XmlParse, DepthPassesOverCommentsDeclarationsCdataAndQuotedBrackets)
{
    const int limit = 10;
    EXPECT_EQ(XmlElementDepth("<?xml version='1.0'?><a><!-- <b><c> --><d/></a>", limit), 1);
    EXPECT_EQ(XmlElementDepth("<a><![CDATA[<b><c>]]><!DOCTYPE x><e k='>' j=\"<f>\"></e></a>", limit), 2);
    EXPECT_EQ(XmlElementDepth("<a><b></b><b><c>", limit), 3);
    EXPECT_EQ(XmlElementDepth(Nested(50), limit), limit + 1) << "counting stops past the limit";
}
} // namespace
