// Clipboard text through an in-memory clipboard: the 1023-unit cut, lengths and conversions.
#include "core/text/ClipboardText.h"

#include "platform/Clipboard.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class MemoryClipboard final : public IClipboard
{
public:
    bool HasText() override { return m_has; }
    bool GetText(std::string& utf8) override
    {
        utf8 = m_text;
        return m_has;
    }
    bool SetText(const std::string& utf8) override
    {
        m_text = utf8;
        m_has = true;
        return true;
    }
    void Clear()
    {
        m_text.clear();
        m_has = false;
    }
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    bool m_has = false;
};

class ClipboardTextTest : public ::testing::Test
{
protected:
    MemoryClipboard m_clipboard;
    ScopedService<IClipboard> m_installed{&m_clipboard};
};

TEST_F(ClipboardTextTest, LongTextIsCutTo1023Units)
{
    ASSERT_TRUE(SetClipboardTextW(std::u16string(5000, u'w').c_str()));
    char16_t buffer[kClipboardTextCapacity + 4];
    buffer[1024] = u'X';
    ASSERT_TRUE(GetClipboardTextW(buffer));
    EXPECT_EQ(std::u16string(buffer).size(), 1023u);
    EXPECT_EQ(buffer[1023], 0);
    EXPECT_EQ(buffer[1024], u'X');
    uint32_t length = 0;
    ASSERT_TRUE(GetClipboardTextLengthW(&length));
    EXPECT_EQ(length, 5001u);
}

TEST_F(ClipboardTextTest, NoTextReportsFalse)
{
    char16_t buffer[kClipboardTextCapacity];
    uint32_t length = 7;
    EXPECT_FALSE(GetClipboardTextW(buffer));
    EXPECT_FALSE(GetClipboardTextLengthW(&length));
    EXPECT_EQ(length, 7u);
}

TEST_F(ClipboardTextTest, EmptyTextIsJustATerminator)
{
    ASSERT_TRUE(SetClipboardTextW(u""));
    uint32_t length = 0;
    ASSERT_TRUE(GetClipboardTextLengthW(&length));
    EXPECT_EQ(length, 1u);
}

TEST_F(ClipboardTextTest, WideTextTravelsAsUtf8)
{
    ASSERT_TRUE(SetClipboardTextW(u"Grüße \U0001F600"));
    EXPECT_EQ(m_clipboard.Text(), "Gr\xC3\xBC\xC3\x9F"
                                  "e \xF0\x9F\x98\x80");
    char16_t buffer[kClipboardTextCapacity];
    ASSERT_TRUE(GetClipboardTextW(buffer));
    EXPECT_EQ(std::u16string(buffer), u"Grüße \U0001F600");
}

TEST_F(ClipboardTextTest, NarrowFormsCopyBytes)
{
    ASSERT_TRUE(SetClipboardText("hello"));
    char buffer[4];
    ASSERT_TRUE(GetClipboardText(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "hel");
    uint32_t length = 0;
    ASSERT_TRUE(GetClipboardTextLength(&length));
    EXPECT_EQ(length, 6u);
}
} // namespace
