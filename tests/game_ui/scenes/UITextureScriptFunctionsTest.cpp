// The UI art textures as the scripts call them: the six and four results of the requests, the
// numbers' low 16 bits, the empty name and zeros of art that is not there, the three releases of
// the shared cache, the portrait, and the invalid-parameters error.
#include "UITextureTestSupport.h"

#include "game_ui/scenes/UITextureScriptFunctions.h"
#include "script/LuaScriptHost.h"
#include "tests/support/game_ui/ScriptCallResults.h"

#include <lua.hpp>

namespace UITextureTest
{
namespace
{
using namespace qm_scenes;

class UITextureScripts : public UITextureFixture
{
protected:
    void SetUp() override
    {
        UITextureFixture::SetUp();
        world.Texture("Data/SpriteArt/00000005.tga", 128, 64)
            .Texture("Data/Interface/Default/Textures/GumpArt/00000007.tga", 100, 50)
            .Texture("Data/SystemTextures/missing.tga", 16, 16);
        ASSERT_TRUE(world.Mount());
        world.Item(5, "Data/SpriteArt/00000005.tga", 10, 4, 110, 54);
        host.SetMessageSink([this](int, std::string_view text) { messages.emplace_back(text); });
        ASSERT_TRUE(host.OpenState());
        RegisterUITextureScriptFunctions(host);
    }

    // The results of a call, joined with commas.
    std::string Call(const std::string& call) { return ScriptCallResults(host, call); }

    ArtWorld world;
    LuaScriptHost host;
    std::vector<std::string> messages;
};

TEST_F(UITextureScripts, RequestsAnswerTheNameOffsetScaleAndFittedSize)
{
    EXPECT_EQ(Call("RequestTileArt(5, 40, 40)"), "00000005_TileArt,10,4,0.40000000596046,40,20");
    EXPECT_EQ(Call("RequestLegacyTileArt(5, 0, 0)"), "00000005_TileArt,10,4,1,100,50");
    // Numbers are truncated toward zero and taken by their low 16 bits.
    EXPECT_EQ(Call("RequestTileArt(65541.9, 64, 0)"), "00000005_TileArt,10,4,1,100,50");
    EXPECT_EQ(FindSharedCacheEntry(5)->references, 3u);
    EXPECT_EQ(Call("RequestTexture(42, 8, 8)"), "00000042_Texture,0,0,0.5,8,8");
    EXPECT_EQ(Call("RequestGumpArt(7)"), "00000007_GumpArt,100,50,1");
    EXPECT_TRUE(messages.empty());
}

TEST_F(UITextureScripts, ArtThatIsNotThereAnswersAnEmptyNameAndZeros)
{
    EXPECT_EQ(Call("RequestTileArt(6, 40, 40)"), ",0,0,0,0,0");
    EXPECT_EQ(Call("RequestLegacyTileArt(6, 40, 40)"), ",0,0,0,0,0");
    EXPECT_EQ(Call("RequestGumpArt(8)"), ",0,0,0");
    EXPECT_EQ(FindSharedCacheEntry(6), nullptr);
    EXPECT_EQ(FindGumpArtCacheEntry(8), nullptr);
    EXPECT_TRUE(publisher.calls.empty());
}

TEST_F(UITextureScripts, TheThreeReleasesCountDownTheSharedEntry)
{
    Call("RequestTileArt(5, 0, 0)");
    Call("RequestTexture(5, 0, 0)");
    Call("RequestLegacyTileArt(5, 0, 0)");
    ASSERT_EQ(FindSharedCacheEntry(5)->references, 3u);
    EXPECT_EQ(Call("ReleaseTexture(5)"), "");
    EXPECT_EQ(Call("ReleaseLegacyTileArt(65541)"), "");
    EXPECT_TRUE(publisher.Has("00000005_TileArt"));
    Call("ReleaseTileArt(5)");
    EXPECT_FALSE(publisher.Has("00000005_TileArt"));
    Call("RequestGumpArt(7)");
    Call("ReleaseTileArt(7)");
    EXPECT_TRUE(publisher.Has("00000007_GumpArt")) << "the gump art has its own release";
    Call("ReleaseGumpArt(7)");
    EXPECT_FALSE(publisher.Has("00000007_GumpArt"));
}

TEST_F(UITextureScripts, ThePortraitWithShowFalseIsTheBlankTexture)
{
    InitializeManagedTextures();
    Call("UpdatePortrait('Portrait', false, 1234)");
    EXPECT_EQ(publisher.Texture("Portrait"), GetBlankPortraitTexture());
    EXPECT_TRUE(messages.empty());
}

TEST_F(UITextureScripts, MistypedOrMissingArgumentsEndTheCallWithTheInvalidParametersError)
{
    for (const char* call : {"RequestTileArt('five', 0, 0)", "RequestTileArt(5, 0)", "RequestGumpArt()",
                             "RequestGumpArt(7, 8)", "ReleaseTileArt()", "UpdatePortrait('Portrait', 1, 5)"})
    {
        messages.clear();
        EXPECT_EQ(Call(call), "<error>") << call;
        ASSERT_FALSE(messages.empty()) << call;
        EXPECT_NE(messages.back().find("Invalid Parameters to:"), std::string::npos) << messages.back();
    }
    EXPECT_TRUE(publisher.calls.empty());
}
} // namespace
} // namespace UITextureTest
