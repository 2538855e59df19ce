// Sprite batches drawn by the world viewer on the OpenGL device through the sprite shader:
// records of three textures in draw lists, rebuilt into batches on the layers of their kinds and
// drawn by RenderWorld. Checked against the reference frame and at pixels the scene determines:
// an unhued and a hued sprite, a roof-hidden sprite drawn at alpha 0, a sprite of the lowered
// list, an additive-category sprite over the clear colour and a tinted sprite.
#include "files/fs/FileSystem.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/world/QMDrawLists.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "tests/render/gameshaders/SpriteFrameScope.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/render/HueTextureFiles.h"
#include "tests/support/render/RoofTestWorld.h"
#include "world/definitions/QMShaderDefinition.h"
#include "world/definitions/QMShaderTexture.h"

#include <gtest/gtest.h>

namespace
{
using namespace spriteframe;

constexpr uint32_t kBatchHue = 38;
constexpr uint32_t kChunk = 0x00100000u;

class NoCircleShell final : public IWorldViewerShell
{
public:
    bool GetCircleOfTransparency() override { return false; }
};

std::shared_ptr<QMShaderDefinition> SpriteDefinition(const char* path)
{
    auto definition = std::make_shared<QMShaderDefinition>();
    definition->SetShaderName("QMSpriteShader");
    definition->AddTexture(std::make_shared<QMShaderTexture>(path, 0));
    return definition;
}

// A 1 x 1 quad facing the camera, centred at (up, right), with its art's whole texture.
std::unique_ptr<SpriteArtInfo> SpriteAt(float up, float right, const std::shared_ptr<QMShaderDefinition>& art)
{
    auto record = std::make_unique<SpriteArtInfo>();
    const float corners[4][2] = {{0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, -0.5f}, {-0.5f, 0.5f}};
    for (size_t k = 0; k < 4; ++k)
    {
        record->mainQuad.corners[k] = NiPoint3(0.0f, corners[k][0], corners[k][1]);
        record->mainQuad.uv[k * 2] = static_cast<float>(k & 1);
        record->mainQuad.uv[k * 2 + 1] = static_cast<float>(k >> 1);
    }
    record->worldPosition = NiPoint3(5.0f, up, right);
    record->shaderDefinition = art;
    return record;
}

class SpriteBatchGlTest : public SpriteFrameTest
{
};

TEST_F(SpriteBatchGlTest, BatchesOfSeveralTexturesDrawnByTheWorldViewer)
{
    ScopedTempFolder folder;
    const std::string archive = folder.Path() + "/art.qmp";
    const std::vector<uint32_t> checker = {0xFF404040u, 0xFFC0C0C0u, 0xFF404040u, 0xFFC0C0C0u};
    const std::vector<uint32_t> grey(4, 0xFF808080u);
    const std::vector<uint32_t> glow(4, 0xFF606060u);
    // Hue 0's row is the identity ramp: unhued grey texels keep their value.
    ASSERT_TRUE(qm::test::WriteHueArchive(
        archive, {MakeHueRamp(0, 0xFF, 0xFF, 0xFF), MakeHueRamp(kBatchHue, 0x20, 0xFF, 0x20)},
        {{"Build/WorldTest/checker.dds", WriteArgbDds(2, 2, checker)},
         {"Build/WorldTest/grey.dds", WriteArgbDds(2, 2, grey)},
         {"Build/WorldTest/glow.dds", WriteArgbDds(2, 2, glow)}}));
    ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));
    NiFile::SetFileCreateFunc(&CreateEngineFile);
    NiFile::SetFileAccessFunc(&EngineFileExists);
    NoCircleShell shell;
    ScopedService<IWorldViewerShell> shellSlot(&shell);
    ScopedRoofTestWorld roof;
    QMWorldViewer& viewer = *CreateWorldViewer();

    // A ceiling at 30 over the player: sprites from 30 up are hidden.
    roof.world.PlacePlayer(0, 0, 0);
    roof.world.Put(0, 0, 30, 0);
    ASSERT_TRUE(QMSceneGraph::ComputeRoofCutoff());

    const auto checkerArt = SpriteDefinition("Build\\WorldTest\\checker.dds");
    const auto greyArt = SpriteDefinition("Build\\WorldTest\\grey.dds");
    const auto glowArt = SpriteDefinition("Build\\WorldTest\\glow.dds");
    auto unhued = SpriteAt(1.25f, -1.25f, checkerArt);
    auto hued = SpriteAt(1.25f, 0.0f, checkerArt);
    hued->hue = kBatchHue;
    auto hidden = SpriteAt(1.25f, 1.25f, checkerArt);
    hidden->cellZ = 40;
    auto lowered = SpriteAt(-1.25f, -1.25f, greyArt);
    lowered->listState |= kListStateInList1;
    auto additive = SpriteAt(-1.25f, 0.0f, glowArt);
    additive->artCategory = 2;
    auto tinted = SpriteAt(-1.25f, 1.25f, greyArt);
    tinted->green = 0.5f;
    tinted->blue = 0.5f;

    const auto checkerKey = QMSceneGraph::GetChunkDrawListArray(kChunk, 1);
    for (SpriteArtInfo* record : {unhued.get(), hued.get(), hidden.get()})
    {
        QMSceneGraph::AddToDrawList(0, record, checkerKey.get());
    }
    const auto greyKey = QMSceneGraph::GetChunkDrawListArray(kChunk, 2);
    QMSceneGraph::AddToDrawList(1, lowered.get(), greyKey.get());
    QMSceneGraph::AddToDrawList(0, tinted.get(), greyKey.get());
    const auto glowKey =
        QMSceneGraph::GetChunkDrawListArray(kChunk, QMSceneGraph::MakeDrawListTextureKey(3, 2));
    QMSceneGraph::AddToDrawList(0, additive.get(), glowKey.get());
    ASSERT_EQ(QMSceneGraph::RebuildDrawListChunk(*QMSceneGraph::GetDrawListChunk(kChunk)), 3);
    for (int32_t layer = 0; layer < QMSceneGraph::kLayerCount; ++layer)
    {
        QMSceneGraph::GetLayer(layer)->Update(0.0f);
    }

    qm::test::Image frame;
    ASSERT_TRUE(m_spRenderer->BeginFrame());
    ASSERT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                          NiRenderer::CLEAR_ALL));
    EXPECT_TRUE(viewer.RenderWorld(m_spCamera));
    m_spRenderer->EndUsingRenderTargetGroup();
    ASSERT_TRUE(m_spRenderer->EndFrame());
    d3d::Surface* back = nullptr;
    ASSERT_EQ(m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back), d3d::kOk);
    EXPECT_TRUE(qm::test::ReadSurface(back, frame));
    back->Release();
    EXPECT_TRUE(m_spRenderer->DisplayFrame());

    const uint32_t ramp64 = MakeHueRamp(kBatchHue, 0x20, 0xFF, 0x20).entries[64] & 0xFFFFFFu;
    const uint32_t ramp192 = MakeHueRamp(kBatchHue, 0x20, 0xFF, 0x20).entries[192] & 0xFFFFFFu;
    // Top row: the checker unhued (columns 4..19), hued (24..39), and hidden by the roof (44..59).
    EXPECT_EQ(Rgb(frame, 8, 12), 0x404040u);
    EXPECT_EQ(Rgb(frame, 16, 12), 0xC0C0C0u);
    EXPECT_EQ(Rgb(frame, 28, 12), ramp64);
    EXPECT_EQ(Rgb(frame, 36, 12), ramp192);
    EXPECT_EQ(Rgb(frame, 52, 12), 0x1F1F1Fu);
    // Bottom row: the lowered list's grey, the additive glow over the clear colour, the tint.
    EXPECT_EQ(Rgb(frame, 12, 52), 0x808080u);
    EXPECT_EQ(Rgb(frame, 32, 52), 0x7F7F7Fu);
    EXPECT_EQ(Rgb(frame, 52, 52), 0x804040u);
    EXPECT_EQ(Rgb(frame, 2, 2), 0x1F1F1Fu);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"), "sprite_batches",
                                        frame));

    DestroyWorldViewer();
    ReleaseSpriteArt();
    m_spRoot = nullptr;
    m_kShaders.clear();
    NiFile::SetFileCreateFunc(nullptr);
    NiFile::SetFileAccessFunc(nullptr);
    FileSystem::UnmountArchive(archive.c_str());
}
} // namespace
