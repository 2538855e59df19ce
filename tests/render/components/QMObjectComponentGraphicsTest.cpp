// The graphics component base: the object model's names reach the component's operations, alpha
// is clamped, and the texel hit test over 32-bit, palettised, DXT1 and DXT5 art, its edges, its
// failure answers and its search radius for mobiles.
#include "render/components/QMObjectComponentGraphics.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiPalette.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/core/NiSourceTexture.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstring>
#include <string>
#include <vector>

namespace
{
class PlainTestGraphics final : public QMObjectComponentGraphics
{
public:
    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>&) override
    {
        m_owner = owner;
        return true;
    }
    bool Detach() override
    {
        if (IsInScene())
        {
            RemoveNode();
        }
        m_owner.reset();
        return true;
    }
    std::shared_ptr<IQMObject> GetOwner() const override { return m_owner.lock(); }
    void OnObjectChanged(int32_t) override {}
    bool IsReady() const override { return true; }
    void RefreshPlacement() override {}
    void SetMultiId(uint64_t) override {}

    void Update(float) override {}
    int32_t GetGraphicsKind() const override { return kGraphicsFoliage; }
    void BuildNode() override
    {
        calls.push_back("BuildNode");
        m_inScene = true;
    }
    void RemoveNode() override
    {
        calls.push_back("RemoveNode");
        m_inScene = false;
    }
    void AddToDrawList(NiPointer<NiNode>, NiPointer<NiNode>, QMDrawListMap*, const NiPoint3&) override {}
    void RemoveFromDrawList(NiPointer<NiNode>, NiPointer<NiNode>, QMDrawListMap*) override {}
    void CreatePickNode(NiNode* parent, bool skip) override
    {
        calls.push_back(std::string("CreatePickNode ") + (parent != nullptr ? "node " : "none ") +
                        (skip ? "skip" : "make"));
    }
    void RemovePickNode(NiNode*, bool) override {}
    NiAVObject* GetAttachedPickNode() const override { return nullptr; }
    bool HitTest(float, float, uint8_t) override { return false; }
    void SetAlpha(float alpha) override { m_alpha = ClampAlpha(alpha); }
    void SetHue(uint16_t) override {}
    void SetColour(bool, const NiColorA&) override {}
    void ApplyColour(const NiColorA&, bool) override {}
    bool GetPickCorners(NiPoint3 (&)[4]) override { return false; }

    std::vector<std::string> calls;

private:
    std::weak_ptr<IQMObject> m_owner;
};

class GraphicsComponentTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override
    {
        textures.clear();
        NiShutdown();
    }

    // A texture over pixel data of the format, filled by the caller.
    NiSourceTexture* MakeTexture(uint32_t width, uint32_t height, const NiPixelFormat& format,
                                 NiPixelDataPtr* out = nullptr)
    {
        NiPixelDataPtr pixels = new NiPixelData(width, height, format);
        std::memset(pixels->GetPixels(0), 0, pixels->GetSizeInBytes(0));
        NiPointer<NiSourceTexture> texture = NiSourceTexture::Create(pixels);
        texture->SetSourcePixelData(pixels);
        if (out != nullptr)
        {
            *out = pixels;
        }
        textures.push_back(texture);
        return texture;
    }

    std::vector<NiPointer<NiSourceTexture>> textures;
};

TEST_F(GraphicsComponentTest, ObjectModelNamesReachTheComponent)
{
    auto component = std::make_shared<PlainTestGraphics>();
    IQMObjectGraphics& graphics = *component;
    EXPECT_EQ(graphics.GetType(), 0);
    EXPECT_EQ(graphics.GetKind(), kGraphicsFoliage);
    EXPECT_FALSE(graphics.IsBuilt());
    graphics.Build();
    EXPECT_TRUE(graphics.IsBuilt());
    NiPointer<NiNode> parent = new NiNode;
    graphics.AttachToNode(parent, false);
    graphics.AttachToNode(nullptr, true);
    graphics.Unbuild();
    EXPECT_FALSE(component->IsInScene());
    EXPECT_EQ(component->calls, (std::vector<std::string>{"BuildNode", "CreatePickNode node make",
                                                          "CreatePickNode none skip", "RemoveNode"}));
}

TEST_F(GraphicsComponentTest, ConstructedWhiteOpaqueAndOutOfScene)
{
    PlainTestGraphics component;
    EXPECT_FALSE(component.IsInScene());
    EXPECT_EQ(component.GetAlpha(), 1.0f);
    const NiColorA& colour = component.GetBaseColour();
    EXPECT_EQ(colour.r, 1.0f);
    EXPECT_EQ(colour.g, 1.0f);
    EXPECT_EQ(colour.b, 1.0f);
    EXPECT_EQ(colour.a, 1.0f);
}

TEST_F(GraphicsComponentTest, SetAlphaClamps)
{
    PlainTestGraphics component;
    const std::pair<float, float> cases[] = {{-0.5f, 0.0f},  {1.7f, 1.0f},
                                             {0.25f, 0.25f}, {0.0f, 0.0f},
                                             {1.0f, 1.0f},   {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& [given, stored] : cases)
    {
        component.SetAlpha(given);
        EXPECT_EQ(component.GetAlpha(), stored) << given;
    }
}

struct TexelCase
{
    const char* name;
    float u;
    float v;
    bool mobile;
    bool hit;
    bool decided;
};

TEST_F(GraphicsComponentTest, RgbaEdgesAndRadius)
{
    // 8 x 8, opaque only at the bottom-right texel (7, 7).
    NiPixelDataPtr pixels;
    NiSourceTexture* const texture = MakeTexture(8, 8, NiPixelFormat::RGBA32, &pixels);
    pixels->GetPixels(0)[(7 + 7 * 8) * 4 + 3] = 255;
    const TexelCase cases[] = {
        {"edge u = v = 1 radius 0", 1.0f, 1.0f, false, false, true},
        {"edge u = v = 1 radius 3", 1.0f, 1.0f, true, true, true},
        {"inside the opaque texel", 0.95f, 0.95f, false, true, true},
        {"transparent texel", 0.5f, 0.5f, false, false, true},
        {"transparent within three texels of opaque, mobile", 0.6f, 0.6f, true, true, true},
        {"four texels away, mobile", 0.45f, 0.95f, true, false, true},
    };
    for (const TexelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto owner = std::make_shared<QMObject>();
        owner->SetType(c.mobile ? kMobileTypeBase + 1 : 100);
        PlainTestGraphics component;
        component.Attach(owner, nullptr);
        bool decided = true;
        EXPECT_EQ(component.HitTestTexel(c.u, c.v, false, texture, decided), c.hit);
        EXPECT_EQ(decided, c.decided);
    }
}

TEST_F(GraphicsComponentTest, FailureAnswers)
{
    PlainTestGraphics component;
    bool decided = true;
    EXPECT_FALSE(
        component.HitTestTexel(-0.01f, 0.5f, false, MakeTexture(4, 4, NiPixelFormat::RGBA32), decided));
    EXPECT_TRUE(decided);

    decided = true;
    EXPECT_TRUE(component.HitTestTexel(0.5f, 0.5f, false, nullptr, decided));
    EXPECT_FALSE(decided);

    NiSourceTexture* const empty = MakeTexture(4, 4, NiPixelFormat::RGBA32);
    empty->SetSourcePixelData(nullptr);
    decided = true;
    EXPECT_FALSE(component.HitTestTexel(0.5f, 0.5f, false, empty, decided));
    EXPECT_FALSE(decided);

    decided = true;
    EXPECT_FALSE(component.HitTestTexel(0.5f, 0.5f, false, MakeTexture(4, 4, NiPixelFormat::RGB24), decided));
    EXPECT_FALSE(decided);
}

TEST_F(GraphicsComponentTest, FlipVReadsFromTheOtherEnd)
{
    NiPixelDataPtr pixels;
    NiSourceTexture* const texture = MakeTexture(4, 4, NiPixelFormat::RGBA32, &pixels);
    pixels->GetPixels(0)[(0 + 0 * 4) * 4 + 3] = 255; // top-left texel
    PlainTestGraphics component;
    bool decided = true;
    EXPECT_TRUE(component.HitTestTexel(0.1f, 0.1f, false, texture, decided));
    EXPECT_FALSE(component.HitTestTexel(0.1f, 0.1f, true, texture, decided));
    EXPECT_TRUE(component.HitTestTexel(0.1f, 0.9f, true, texture, decided));
}

TEST_F(GraphicsComponentTest, PalettisedAlpha)
{
    NiPixelDataPtr pixels;
    NiSourceTexture* const texture = MakeTexture(4, 4, NiPixelFormat::PALA8, &pixels);
    NiPalette::PaletteEntry entries[2] = {{0, 0, 0, 0}, {10, 20, 30, 200}};
    pixels->SetPalette(new NiPalette(2, true, entries));
    pixels->GetPixels(0)[1 + 2 * 4] = 1; // texel (1, 2)
    pixels->GetPixels(0)[3] = 9;         // texel (3, 0): no such entry
    PlainTestGraphics component;
    bool decided = true;
    EXPECT_TRUE(component.HitTestTexel(0.3f, 0.6f, false, texture, decided));
    EXPECT_FALSE(component.HitTestTexel(0.1f, 0.1f, false, texture, decided));
    EXPECT_FALSE(component.HitTestTexel(0.9f, 0.1f, false, texture, decided));
    EXPECT_TRUE(decided);
}

// A DXT1 block: the two colours and the 2-bit indices of its sixteen texels.
void WriteDxt1Block(uint8_t* block, uint16_t colour0, uint16_t colour1, uint32_t indices)
{
    block[0] = static_cast<uint8_t>(colour0);
    block[1] = static_cast<uint8_t>(colour0 >> 8);
    block[2] = static_cast<uint8_t>(colour1);
    block[3] = static_cast<uint8_t>(colour1 >> 8);
    for (int i = 0; i < 4; ++i)
    {
        block[4 + i] = static_cast<uint8_t>(indices >> (8 * i));
    }
}

TEST_F(GraphicsComponentTest, Dxt1OpaqueBlocksAndTransparentIndex)
{
    // 8 x 4: block 0 opaque (colour0 > colour1), block 1 transparent everywhere but texel (5, 1).
    NiPixelDataPtr pixels;
    NiSourceTexture* const texture = MakeTexture(8, 4, NiPixelFormat::DXT1, &pixels);
    WriteDxt1Block(pixels->GetPixels(0), 0xF800, 0x001F, 0xFFFFFFFF);
    const uint32_t texel = 1 * 4 + 1; // (5 mod 4, 1)
    WriteDxt1Block(pixels->GetPixels(0) + 8, 0x0000, 0xFFFF, 0xFFFFFFFFu & ~(3u << (2 * texel)));
    PlainTestGraphics component;
    bool decided = true;
    EXPECT_TRUE(component.HitTestTexel(0.1f, 0.9f, false, texture, decided));  // block 0
    EXPECT_FALSE(component.HitTestTexel(0.9f, 0.9f, false, texture, decided)); // (7, 3): index 3
    EXPECT_TRUE(component.HitTestTexel(5.5f / 8, 1.5f / 4, false, texture, decided));
    EXPECT_TRUE(decided);
    // A mobile's scan goes on past the transparent texel to its opaque neighbour.
    auto owner = std::make_shared<QMObject>();
    owner->SetType(kMobileTypeBase);
    component.Attach(owner, nullptr);
    EXPECT_TRUE(component.HitTestTexel(7.5f / 8, 3.5f / 4, false, texture, decided));
}

TEST_F(GraphicsComponentTest, Dxt1WidthNotAMultipleOfFour)
{
    // 6 x 8: two blocks per row (not one), four blocks in all. Only block (1, 1) is opaque.
    NiPixelDataPtr pixels;
    NiSourceTexture* const texture = MakeTexture(6, 8, NiPixelFormat::DXT1, &pixels);
    ASSERT_EQ(pixels->GetSizeInBytes(0), 32u);
    for (int b = 0; b < 4; ++b)
    {
        WriteDxt1Block(pixels->GetPixels(0) + 8 * b, 0, 0, 0xFFFFFFFF);
    }
    WriteDxt1Block(pixels->GetPixels(0) + 8 * 3, 0xFFFF, 0, 0);
    PlainTestGraphics component;
    bool decided = true;
    EXPECT_TRUE(component.HitTestTexel(5.5f / 6, 5.5f / 8, false, texture, decided));  // (5, 5)
    EXPECT_FALSE(component.HitTestTexel(1.5f / 6, 5.5f / 8, false, texture, decided)); // (1, 5)
    EXPECT_FALSE(component.HitTestTexel(5.5f / 6, 1.5f / 8, false, texture, decided)); // (5, 1)
}

// A DXT5 block whose texel 0 has the alpha index given, over the two end points.
void WriteDxt5Block(uint8_t* block, uint8_t alpha0, uint8_t alpha1, uint32_t texel0Index)
{
    std::memset(block, 0, 16);
    block[0] = alpha0;
    block[1] = alpha1;
    block[2] = static_cast<uint8_t>(texel0Index & 7);
}

TEST_F(GraphicsComponentTest, Dxt5AlphaThreshold)
{
    struct Case
    {
        uint8_t alpha0;
        uint8_t alpha1;
        uint32_t index;
        bool hit;
    };
    const Case cases[] = {
        {10, 0, 0, false},                     // exactly 10
        {11, 0, 0, true},                      // 11
        {0, 11, 1, true},   {70, 0, 7, false}, // (1 x 70 + 6 x 0) / 7 = 10
        {77, 0, 7, true},                      // (1 x 77 + 6 x 0) / 7 = 11
        {0, 255, 6, false},                    // a0 <= a1: index 6 is 0
        {0, 0, 7, true},                       // a0 <= a1: index 7 is 255
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << int(c.alpha0) << " " << int(c.alpha1) << " " << c.index);
        NiPixelDataPtr pixels;
        NiSourceTexture* const texture = MakeTexture(4, 4, NiPixelFormat::DXT5, &pixels);
        WriteDxt5Block(pixels->GetPixels(0), c.alpha0, c.alpha1, c.index);
        PlainTestGraphics component;
        bool decided = true;
        EXPECT_EQ(component.HitTestTexel(0.1f, 0.1f, false, texture, decided), c.hit);
        EXPECT_TRUE(decided);
    }
}
} // namespace
