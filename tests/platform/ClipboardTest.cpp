// The SDL clipboard under the headless video driver, and the switch to an installed clipboard.
#include "platform/Clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace
{
class SdlVideo
{
public:
    SdlVideo() : m_ok(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {}
    ~SdlVideo()
    {
        if (m_ok)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool Ok() const { return m_ok; }

private:
    bool m_ok;
};

TEST(Clipboard, SdlClipboardRoundTripsUtf8)
{
    SdlVideo video;
    if (!video.Ok())
        GTEST_SKIP() << "no SDL video driver: " << SDL_GetError();
    IClipboard& clipboard = GetService<IClipboard>();
    ASSERT_TRUE(clipboard.SetText("caf\xC3\xA9 \xE2\x82\xAC"));
    EXPECT_TRUE(clipboard.HasText());
    std::string text;
    ASSERT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, "caf\xC3\xA9 \xE2\x82\xAC");
}

class Fixed final : public IClipboard
{
public:
    bool HasText() override { return true; }
    bool GetText(std::string& utf8) override
    {
        utf8 = "fixed";
        return true;
    }
    bool SetText(const std::string&) override { return false; }
};

TEST(Clipboard, InstalledClipboardReplacesTheSystemOne)
{
    Fixed fixed;
    {
        ScopedService<IClipboard> installed(&fixed);
        std::string text;
        EXPECT_TRUE(GetService<IClipboard>().GetText(text));
        EXPECT_EQ(text, "fixed");
        EXPECT_EQ(&GetService<IClipboard>(), &fixed);
    }
    EXPECT_NE(&GetService<IClipboard>(), &fixed);
}
} // namespace
