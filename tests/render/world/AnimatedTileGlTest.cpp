// An animated item drawn by the world viewer on the OpenGL device through the sprite shader: its
// tile packs three frame images into cells of the sheet, shows frame 0 once built, and after
// 0.15 s of the animated-component pass shows frame 1's cell. Checked against the two reference
// frames and at the quad's centre, whose grey is the cell's.
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/fs/FileSystem.h"
#include "render/components/QMObjectComponentAnimationTile.h"
#include "render/gameshaders/QMNdlFile.h"
#include "render/world/AnimatedComponentList.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/SpriteArtInfo.h"
#include "render/world/WorldViewerServices.h"
#include "tests/render/gameshaders/SpriteFrameScope.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/render/HueTextureFiles.h"
#include "tests/support/render/RoofTestWorld.h"
#include "world/definitions/QMAnimationDefinition.h"
#include "world/definitions/QMAnimationFrameSet.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderDefinition.h"
#include "world/definitions/QMShaderTexture.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

namespace
{
using namespace spriteframe;

constexpr uint32_t kLantern = 9300;
constexpr uint32_t kLanternFrameArt[3] = {9301, 9302, 9303};
constexpr int32_t kLanternGlow = 1;
constexpr uint32_t kLanternFrames = 6;
constexpr float kLanternDelay = 0.1f;
constexpr uint32_t kLanternCell = 64;
// The greys of the sheet's three cells.
constexpr uint32_t kLanternGrey[3] = {0x404040u, 0xC0C0C0u, 0x808080u};

class LanternShell final : public IWorldViewerShell
{
public:
    bool GetCircleOfTransparency() override { return false; }
};

std::shared_ptr<QMShaderDefinition> LanternShader(const char* path)
{
    auto definition = std::make_shared<QMShaderDefinition>();
    definition->SetShaderName("QMSpriteShader");
    definition->AddTexture(std::make_shared<QMShaderTexture>(path, 0));
    return definition;
}

void AddLanternArt(uint32_t id, const char* texture)
{
    auto definition = std::make_shared<QMObjectDefinition>();
    definition->SetArtId(id);
    // A 64-pixel square whose anchor centres it across.
    definition->SetBlockA({0, 0, kLanternCell, kLanternCell, static_cast<uint32_t>(-32), 0});
    definition->SetShader0(LanternShader(texture));
    GetAssetManager()->GetCache().Insert(AssetKey::Make(id, kResourceStaticDataResource), definition);
}

// Three cells of one grey each in a row, the rest of the sheet transparent.
std::vector<uint32_t> LanternSheetTexels()
{
    std::vector<uint32_t> texels(kLanternCell * 4 * kLanternCell, 0x00000000u);
    for (uint32_t y = 0; y < kLanternCell; ++y)
    {
        for (uint32_t x = 0; x < kLanternCell * 3; ++x)
        {
            texels[y * kLanternCell * 4 + x] = 0xFF000000u | kLanternGrey[x / kLanternCell];
        }
    }
    return texels;
}

class AnimatedTileGlTest : public SpriteFrameTest
{
protected:
    qm::test::Image DrawWorld(QMWorldViewer& viewer)
    {
        for (int32_t layer = 0; layer < QMSceneGraph::kLayerCount; ++layer)
        {
            const NiPointer<NiNode> root = QMSceneGraph::GetLayer(layer);
            root->UpdatePropertiesDownward(nullptr);
            root->UpdateEffectsDownward(nullptr);
            root->Update(0.0f);
        }
        qm::test::Image frame;
        EXPECT_TRUE(m_spRenderer->BeginFrame());
        EXPECT_TRUE(m_spRenderer->BeginUsingRenderTargetGroup(m_spRenderer->GetDefaultRenderTargetGroup(),
                                                              NiRenderer::CLEAR_ALL));
        EXPECT_TRUE(viewer.RenderWorld(m_spCamera));
        m_spRenderer->EndUsingRenderTargetGroup();
        EXPECT_TRUE(m_spRenderer->EndFrame());
        d3d::Surface* back = nullptr;
        if (m_spRenderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) == d3d::kOk)
        {
            EXPECT_TRUE(qm::test::ReadSurface(back, frame));
            back->Release();
        }
        EXPECT_TRUE(m_spRenderer->DisplayFrame());
        return frame;
    }
};

TEST_F(AnimatedTileGlTest, TheTileShowsTheCellOfTheFrameAtItsTime)
{
    ScopedTempFolder folder;
    const std::string archive = folder.Path() + "/art.qmp";
    ASSERT_TRUE(qm::test::WriteHueArchive(
        archive, {MakeHueRamp(0, 0xFF, 0xFF, 0xFF)},
        {{"Build/WorldTest/lantern.dds", WriteArgbDds(kLanternCell * 4, kLanternCell, LanternSheetTexels())},
         {"Build/WorldTest/lantern_frame.dds", WriteArgbDds(2, 2, std::vector<uint32_t>(4, 0xFFFFFFFFu))}}));
    ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));
    NiFile::SetFileCreateFunc(&CreateEngineFile);
    NiFile::SetFileAccessFunc(&EngineFileExists);
    ASSERT_TRUE(CreateAssetManager());
    LanternShell shell;
    ScopedService<IWorldViewerShell> shellSlot(&shell);
    ScopedRoofTestWorld roof;
    QMWorldViewer& viewer = *CreateWorldViewer();
    // The sprites face the test's camera: up along y, right along z, looking along x.
    SetSpriteArtCamera(
        NiMatrix3(NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.0f, 1.0f, 0.0f), NiPoint3(0.0f, 0.0f, 1.0f)),
        NiPoint3(1.0f, 0.0f, 0.0f), NiPoint3(0.0f, -1.0f, 0.0f));
    ReleaseSpriteArt();
    InstallSpriteArtSources();

    AddLanternArt(kLantern, "Build\\WorldTest\\lantern.dds");
    for (uint32_t id : kLanternFrameArt)
        AddLanternArt(id, "Build\\WorldTest\\lantern_frame.dds");
    auto set = std::make_shared<QMAnimationFrameSet>(kLanternGlow, 0, kLanternFrames, "glow");
    set->UseUniformTiming(kLanternFrames, kLanternDelay);
    for (uint32_t i = 0; i < kLanternFrames; ++i)
        set->SetFrame(i, kLanternFrameArt[i % 3], nullptr);
    auto animation = std::make_shared<QMAnimationDefinition>(kLantern);
    animation->AddFrameSet(0, set);
    ASSERT_TRUE(animation->SetDefaultFrameSets(kLanternGlow, kLanternGlow, 0.0f));
    GetAssetManager()->GetCache().Insert(AssetKey::Make(kLantern, kResourceAnimationDefinition), animation);

    // Cell (4, -2) at height 0: 4.5 in front of the camera, 0.5 to the right of its centre.
    auto owner = std::make_shared<QMObject>();
    owner->SetType(kLantern);
    owner->SetPosition({4, -2, 0});
    const std::shared_ptr<IQMObjectGraphics> graphics = viewer.CreateAnimationTile();
    ASSERT_TRUE(graphics->Attach(owner, nullptr));
    owner->AddComponent(kComponentGraphics, graphics);
    graphics->Build();
    auto* tile = dynamic_cast<QMObjectComponentAnimationTile*>(graphics.get());
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->IsInScene());
    EXPECT_EQ(tile->GetSheetWidth(), kLanternCell * 4);

    // The quad spans 64 texels of 0.0214 units: columns 29 to 51, rows 10 to 32.
    const qm::test::Image first = DrawWorld(viewer);
    EXPECT_EQ(Rgb(first, 40, 21), kLanternGrey[0]);
    EXPECT_EQ(Rgb(first, 20, 21), 0x1F1F1Fu);
    EXPECT_EQ(Rgb(first, 40, 48), 0x1F1F1Fu);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"),
                                        "animated_tile_frame0", first));

    UpdateAnimatedComponents(kLanternDelay * 1.5f);
    EXPECT_EQ(tile->GetShownFrame(), 1);
    const qm::test::Image second = DrawWorld(viewer);
    EXPECT_EQ(Rgb(second, 40, 21), kLanternGrey[1]);
    // Its neighbours on the sheet do not bleed in at the quad's edges.
    EXPECT_EQ(Rgb(second, 31, 21), kLanternGrey[1]);
    EXPECT_EQ(Rgb(second, 49, 21), kLanternGrey[1]);
    EXPECT_EQ(Rgb(second, 20, 21), 0x1F1F1Fu);
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/render/world/golden"),
                                        "animated_tile_frame1", second));

    owner->RemoveComponent(kComponentGraphics);
    owner.reset();
    DestroyWorldViewer();
    DestroyAssetManager();
    ServiceSlot<IFrameArtSource>::Install(nullptr);
    ReleaseSpriteArt();
    m_spRoot = nullptr;
    m_kShaders.clear();
    NiFile::SetFileCreateFunc(nullptr);
    NiFile::SetFileAccessFunc(nullptr);
    FileSystem::UnmountArchive(archive.c_str());
}
} // namespace
