// Composing a fully dressed paperdoll: the enhanced picture through HVPaperdollTexture::Rebuild
// (signature, look-ups, box, mask and publishing included) against the same frames drawn straight
// into one buffer with DrawFrame; and the legacy picture's gump-art blits of the same figure
// against a plain copy of its images. Goals: within 1.3x and within 2x of the peers.
// Measured (CPU time, on a shared 8-core machine under load): Rebuild 459 us against 320-370 us
// drawn straight (1.24-1.43x; the mask's second walk over every item frame is most of the rest);
// the legacy blits 104 us against 57 us for the copies (1.8x, medians of five side by side; they
// were 836 us against 62 us, 13x, while every unhued pixel was keyed and masked one by one behind
// a branch the key colour made unpredictable; rows now go sixteen pixels at a time).
#include "game_ui/scenes/HVPaperdollTexture.h"
#include "game_ui/scenes/LegacyPaperdollTexture.h"
#include "game_ui/scenes/PaperdollTextures.h"
#include "game_ui/scenes/UITextureRequests.h"
#include "tests/support/BlobBytes.h"
#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "tools/datalib/MobFrameTableWriter.h"
#include "world/definitions/QMMobFrameSet.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentEquipment.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr uint64_t kMobile = 0x1001;
constexpr uint32_t kBodyType = 10000400;
constexpr int kItems = 8;
constexpr int32_t kLayers[kItems] = {3, 4, 5, 6, 7, 13, 17, 20};

// A frame with a solid middle and edge-blended sides over rows of varying colour.
MobFrameImageRecord Frame(uint16_t id, int16_t width, int16_t height, int16_t top)
{
    MobFrameImageRecord frame;
    frame.key = 0;
    frame.number = id;
    frame.left = static_cast<int16_t>(-width / 2);
    frame.top = static_cast<int16_t>(-top);
    frame.right = static_cast<int16_t>(width - width / 2);
    frame.bottom = static_cast<int16_t>(height - top);
    for (int16_t row = 0; row < height; ++row)
    {
        const int solid = width - 4;
        frame.runs.push_back(1);
        frame.runs.push_back(static_cast<uint8_t>(128 + solid));
        frame.runs.push_back(0x88);
        for (int i = 0; i < solid + 2; ++i)
            frame.runs.push_back(static_cast<uint8_t>(1 + (row + i) % 200));
        frame.runs.push_back(1);
    }
    return frame;
}

struct Figure
{
    Figure()
    {
        std::vector<MobFrameImageRecord> frames = {Frame(400, 96, 248, 248)};
        for (int i = 0; i < kItems; ++i)
            frames.push_back(
                Frame(static_cast<uint16_t>(1000 + i), 60, 90, static_cast<int16_t>(60 + 20 * i)));
        MobFrameTableRecord table;
        table.palette.resize(256);
        for (uint32_t i = 0; i < 256; ++i)
            table.palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                static_cast<uint8_t>(i * 7), 255};
        table.frames = frames;
        set = std::make_shared<QMMobFrameSet>(MakeBlobFromBytes(WriteMobFrameTable(table)));
        uint32_t cursor = 0;
        bool ok = true;
        set->Read(cursor, ok);
        PaperdollTextures::SetFrameSets(set, set);

        world.world.AddDefinition(kBodyType)->properties[10] = 0;
        auto mobile = std::make_shared<QMObject>();
        mobile->SetId(kMobile);
        mobile->SetType(kBodyType);
        world.world.objects[kMobile] = mobile;
        equipment = std::make_shared<QMObjectComponentEquipment>();
        equipment->Attach(mobile, nullptr);
        mobile->AddComponent(kComponentEquipment, equipment);
        for (int i = 0; i < kItems; ++i)
        {
            const uint32_t type = 0x2000 + static_cast<uint32_t>(i);
            world.world.AddDefinition(type)->SetArtId(1000 + static_cast<uint32_t>(i));
            auto item = std::make_shared<QMObject>();
            item->SetId(0x40000000u + static_cast<uint32_t>(i));
            item->SetType(type);
            world.world.objects[item->GetId()] = item;
            equipment->SetLayerItem(item->GetId(), kLayers[i]);
        }
    }
    ~Figure() { PaperdollTextures::Clear(); }

    qm::test::SpriteArtEngine engine;
    ScopedFakeObjectWorld world;
    std::shared_ptr<QMMobFrameSet> set;
    std::shared_ptr<QMObjectComponentEquipment> equipment;
};

void BM_HVRebuild(benchmark::State& state)
{
    Figure figure;
    const auto texture = std::dynamic_pointer_cast<PaperdollTextures::HVPaperdollTexture>(
        PaperdollTextures::GetTexture(kMobile));
    const std::shared_ptr<IQMObject> shirt = figure.world.world.objects[0x40000002u];
    uint32_t hue = 0;
    for (auto _ : state)
    {
        // A hue change makes every Rebuild compose.
        shirt->SetHue(hue ^= 1);
        benchmark::DoNotOptimize(texture->Rebuild());
    }
    state.counters["texels/s"] =
        benchmark::Counter(static_cast<double>(texture->GetWidth()) * texture->GetHeight() *
                               static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HVRebuild);

void BM_DrawFramesIntoOneBuffer(benchmark::State& state)
{
    Figure figure;
    std::vector<MobFrameEntry> frames;
    for (uint32_t index = 0; index <= kItems; ++index)
        frames.push_back(*ReadFrameEntry(*figure.set, index));
    const std::shared_ptr<PaletteData> palette = GetFramePalette(*figure.set, 0);
    // The size the composition picks for the same frames.
    const auto texture = PaperdollTextures::GetTexture(kMobile);
    const uint32_t width = texture->GetWidth();
    const uint32_t height = texture->GetHeight();
    const MobFrameTarget target{static_cast<int32_t>(width), static_cast<int32_t>(height),
                                static_cast<int32_t>(width), -texture->GetXOffset(), -texture->GetYOffset()};
    std::vector<uint32_t> pixels;
    for (auto _ : state)
    {
        pixels.assign(size_t{width} * height, 0);
        for (const MobFrameEntry& frame : frames)
            DrawFrame(frame, *palette, pixels.data(), target, false);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["texels/s"] =
        benchmark::Counter(static_cast<double>(width) * height * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawFramesIntoOneBuffer);

// The legacy figure: a base image and eight item images of 180 x 300.
struct LegacyFigure
{
    static constexpr uint32_t kWidth = 180;
    static constexpr uint32_t kHeight = 300;

    LegacyFigure()
    {
        for (uint32_t i = 0; i <= kItems; ++i)
        {
            ArtImage image;
            image.width = kWidth;
            image.height = kHeight;
            image.pixels.assign(size_t{kWidth} * kHeight, 0xFF000000u);
            for (uint32_t y = 20 * i; y < 20 * i + 120; ++y)
                for (uint32_t x = 10; x < kWidth - 10; ++x)
                    image.pixels[size_t{y} * kWidth + x] = 0xFF000000u | (x * 3 + y) % 256 * 0x010101u;
            char name[80];
            std::snprintf(name, sizeof name, "Data/Interface/Default/Textures/GumpArt/%08u.tga", Gump(i));
            archive.Add(name, WriteTga32(image));
            images.push_back(image);
        }
        archive.Mount();
        pixels.assign(size_t{kWidth} * kHeight * 4, 0);
        mask.assign(size_t{kWidth} * kHeight, 0);
        canvas = {pixels.data(), mask.data(), kWidth, kHeight, &held, &previous};
    }
    ~LegacyFigure()
    {
        for (const auto& entry : held)
            qm_scenes::ReleaseGumpArtTexture(entry.first);
        qm_scenes::ClearUITextureCaches();
    }
    static uint32_t Gump(uint32_t i) { return i == 0 ? 12 : 50000 + i; }

    qm::test::SpriteArtEngine engine;
    qm::test::ArtArchive archive;
    std::vector<ArtImage> images;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> mask;
    PaperdollTextures::GumpArtImages held;
    PaperdollTextures::GumpArtImages previous;
    PaperdollTextures::LegacyCanvas canvas;
};

void BM_LegacyBlit(benchmark::State& state)
{
    LegacyFigure figure;
    for (auto _ : state)
    {
        // The images stay held from one picture to the next, as the texture keeps them.
        for (uint32_t i = 0; i <= kItems; ++i)
            PaperdollTextures::BlitGumpArt(LegacyFigure::Gump(i), figure.canvas, static_cast<uint8_t>(i), 0,
                                           false);
        benchmark::DoNotOptimize(figure.pixels.data());
    }
}
BENCHMARK(BM_LegacyBlit);

void BM_CopyLegacyImages(benchmark::State& state)
{
    LegacyFigure figure;
    for (auto _ : state)
    {
        for (const ArtImage& image : figure.images)
            std::memcpy(figure.pixels.data(), image.pixels.data(), image.pixels.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(figure.pixels.data());
    }
}
BENCHMARK(BM_CopyLegacyImages);
} // namespace
