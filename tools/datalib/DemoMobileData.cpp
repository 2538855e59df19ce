// The demonstration world's mobile appearance: the walker body's animation sequence, the worn
// definitions of the scripted shirt, of a cape and a belt and of the mount body its riding item becomes, and
// "Data/wearables.xml" with an order for every situation, one for humans facing south and an override that
// paints the shirt over the cape; and the frame tables of the body, the shirt (its cloth hueable), the cape,
// the belt and the mount, drawn procedurally for every action, five stored directions each; and the
// paperdoll's pictures of the same figures: the two paperdoll frame sets and the legacy gump art.
#include "tools/datalib/AnimationRecordWriter.h"
#include "tools/datalib/DemoArtData.h"
#include "tools/datalib/MobFrameTableWriter.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/WorldDataWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <string>

namespace
{
constexpr const char* kDemoLayerNames[26] = {
    "drag",     "righthand", "lefthand",   "feet",       "legs",  "torso", "head",
    "hands",    "finger1",   "talisman",   "neck",       "hair",  "waist", "chest",
    "lwrist",   "face",      "facialhair", "abovechest", "ears",  "arms",  "cape",
    "backpack", "dress",     "skirt",      "feetlegs",   "riding"};

// Painting position of each layer in the order every facing starts with.
constexpr int32_t kDemoStartOrder[26] = {25, 16, 8,  18, 11, 3,  4,  5,  6,  7,  9, 10, 12,
                                         13, 14, 15, 17, 19, 22, 23, 24, 20, 21, 1, 2,  0};

std::string DemoDrawOrder(const std::string& keyAttributes, bool capeOverTorso)
{
    int32_t orders[26] = {};
    for (int32_t position = 0; position < 26; ++position)
        orders[kDemoStartOrder[position]] = position + 1;
    if (capeOverTorso)
        orders[20] = orders[5] + 1;
    std::string xml = "  <draworder" + keyAttributes;
    for (int32_t layer = 0; layer < 26; ++layer)
        xml += std::string(" ") + kDemoLayerNames[layer] + "=\"" + std::to_string(orders[layer]) + "\"";
    return xml + "/>\n";
}

AnimationSequenceRecord DemoBodySequence(uint32_t id)
{
    AnimationSequenceRecord sequence;
    sequence.sequenceId = id;
    const struct
    {
        uint32_t action;
        uint32_t frames;
        float rate;
    } actions[] = {{0, 4, 6.0f},   // idle
                   {1, 8, 10.0f},  // walk
                   {2, 8, 16.0f},  // run
                   {3, 6, 10.0f},  // die forward
                   {4, 6, 10.0f},  // die backward
                   {9, 6, 12.0f},  // attack
                   {22, 1, 6.0f}}; // seated
    // The feet stand 25 texels up the composed picture, riders 8 above their mount's: the
    // rider's hips on the mount's back, its legs down the mount's flank.
    sequence.offsets.largeY.fill(25);
    sequence.offsets.smallY.fill(8);
    for (const auto& entry : actions)
    {
        SequenceActionRecord action;
        action.action = entry.action;
        action.framesPerDirection = entry.frames;
        action.frameRate = entry.rate;
        // The sequence's own offsets apply to every frame.
        action.offsets.smallX.fill(-128);
        action.offsets.smallY.fill(-128);
        action.offsets.largeX.fill(-32768);
        action.offsets.largeY.fill(-32768);
        sequence.actions.push_back(action);
    }
    SequenceLookupRecord walking;
    walking.index = 1;
    walking.movementActions = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    walking.alternatives = {{0, 255, {9}}, {3, 255, {3, 4}}};
    SequenceLookupRecord riding;
    riding.index = 2;
    riding.parentIndex = 1;
    riding.movementActions = {{1, 2, 2}};
    SequenceLookupRecord seated;
    seated.index = 6;
    seated.parentIndex = 1;
    seated.movementActions = {{0, 22, 22}};
    sequence.lookups = {walking, riding, seated};
    return sequence;
}
// Demo actions and their frames per direction (as the sequence above).
constexpr std::pair<uint16_t, uint16_t> kDemoActionFrames[] = {{0, 4}, {1, 8}, {2, 8}, {3, 6},
                                                               {4, 6}, {9, 6}, {22, 1}};
constexpr uint16_t kDemoIdle = 0;
constexpr uint16_t kDemoDieForward = 3;
constexpr uint16_t kDemoDieBackward = 4;
constexpr uint16_t kDemoAttack = 9;
constexpr uint16_t kDemoSeated = 22;
constexpr uint16_t kDemoStoredDirections = 5;

enum class DemoPart
{
    Body,
    Shirt,
    Cape,
    Belt,
    Mount,
};

// The figures are drawn at the scale of the world's tiles: a person stands about two cells
// high (a cell is some 64 texels high on screen), a mount is longer than a cell is wide.
constexpr int32_t kDemoPersonWidth = 48;
constexpr int32_t kDemoPersonHeight = 124;
constexpr int32_t kDemoAttackWidth = 96;
constexpr int32_t kDemoLyingWidth = 2 * kDemoPersonHeight + 8;
constexpr int32_t kDemoMountWidth = 120;
constexpr int32_t kDemoMountHeight = 84;

// Palette indices. The person's tunic and the shirt's cloth take the mobile's or the item's hue
// (the test shard dresses the player in its own hue), the rest keep their colours.
enum DemoFigureColour : uint8_t
{
    kFigureClear = 0,
    kFigureSkin = 1,
    kFigureDark = 2,
    kFigureTunic = 3,
    kFigureTrousers = 4,
    kFigureHair = 5,
    kFigureMountCoat = 1,
    kFigureMountMuzzle = 3,
    kFigureCloth = 1,
};

// The standing person at (u, v): u across from the middle (-24..23), v up from the feet
// (0..123); `swing` moves the legs apart, `facing` (-2..2) the eyes to the side it looks to.
uint8_t DemoPersonAt(int32_t u, int32_t v, int32_t swing, int32_t facing)
{
    const int32_t a = std::abs(u);
    if (v < 0 || v >= kDemoPersonHeight)
        return kFigureClear;
    if (v < 52) // the legs, boots at the bottom
    {
        const bool left = u >= -12 + swing * 3 && u < -3 + swing * 3;
        const bool right = u >= 3 - swing * 3 && u < 12 - swing * 3;
        if (!left && !right)
            return kFigureClear;
        return v < 8 ? kFigureDark : kFigureTrousers;
    }
    if (v < 94)
    {
        if (a < 16)
            return v < 56 ? kFigureDark : kFigureTunic; // the belt, then the tunic
        if (a < 21 && v >= 58)
            return v < 66 ? kFigureSkin : kFigureTunic; // hands below the sleeves
        return kFigureClear;
    }
    if (v < 98)
        return a < 4 ? kFigureSkin : kFigureClear;
    if (a >= 10 || v >= 124)
        return kFigureClear;
    if (v >= 114 || (a >= 8 && v >= 104))
        return kFigureHair;
    const bool eye =
        v >= 107 && v < 110 &&
        ((u >= facing * 2 - 5 && u < facing * 2 - 2) || (u >= facing * 2 + 2 && u < facing * 2 + 5));
    return eye ? kFigureDark : kFigureSkin;
}

// Sitting with the thighs forward and the shins hanging: the same person folded at the hips.
uint8_t DemoSeatedPersonAt(int32_t u, int32_t v)
{
    if (v >= 26 && v < 36) // the thighs, towards the viewer's right
        return u >= -12 && u < 20 ? kFigureTrousers : kFigureClear;
    if (v < 26) // the shins, boots at the bottom
        return u >= 10 && u < 19 ? (v < 8 ? kFigureDark : kFigureTrousers) : kFigureClear;
    return DemoPersonAt(u, v + 16, 0, 0);
}

// The mount at (x, y) of its picture, top-left origin, looking right; `swing` moves its legs.
uint8_t DemoMountAt(int32_t x, int32_t y, int32_t swing)
{
    const double bx = (x + 0.5 - 56.0) / 40.0;
    const double by = (y + 0.5 - 46.0) / 15.0;
    if (bx * bx + by * by <= 1.0)
        return kFigureMountCoat;
    if (y >= 56 && y < kDemoMountHeight) // four legs, hooves at the bottom
    {
        for (const int32_t leg : {22, 34, 78, 90})
        {
            const int32_t shift = y >= 70 ? (leg < 56 ? swing : -swing) * 2 : 0;
            if (x >= leg + shift && x < leg + shift + 7)
                return y >= 80 ? kFigureDark : kFigureMountCoat;
        }
    }
    if (x >= 86 && x < 104 && y >= 14 && y < 46 && x - 86 >= (46 - y) / 2 - 2 &&
        x - 86 < (46 - y) / 2 + 10) // the neck, rising forward, its mane dark
        return x - 86 < (46 - y) / 2 + 2 ? kFigureDark : kFigureMountCoat;
    if (x >= 98 && x < 118 && y >= 6 && y < 22) // the head, the muzzle lighter
        return x >= 110 ? kFigureMountMuzzle
                        : (x == 104 && y >= 9 && y < 12 ? kFigureDark : kFigureMountCoat);
    if (x >= 100 && x < 104 && y >= 0 && y < 6) // an ear
        return kFigureDark;
    if (x >= 10 && x < 17 && y >= 38 && y < 68) // the tail
        return kFigureDark;
    return kFigureClear;
}

// One frame's picture: width x height indices, its anchor at the bottom centre. The step moves
// the legs (or the mount's legs), the stored direction turns the eyes to the facing side.
std::vector<uint8_t> DemoFramePixels(DemoPart part, uint16_t key, uint16_t step, uint16_t direction,
                                     int32_t& width, int32_t& height)
{
    const bool dying = key == kDemoDieForward || key == kDemoDieBackward;
    const bool lying = part == DemoPart::Body && dying;
    width = part == DemoPart::Mount ? kDemoMountWidth
            : lying                 ? kDemoLyingWidth
            : key == kDemoAttack    ? kDemoAttackWidth
                                    : kDemoPersonWidth;
    height = part == DemoPart::Mount ? kDemoMountHeight : kDemoPersonHeight;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), kFigureClear);
    const auto put = [&](int32_t x, int32_t y, uint8_t index)
    {
        if (index != kFigureClear && x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<size_t>(y * width + x)] = index;
    };
    // Standing still keeps the legs together; walking and running swing them.
    const int32_t swing = key == kDemoIdle ? 0 : static_cast<int32_t>(step % 4) - 1;
    const int32_t facing = static_cast<int32_t>(direction) - 2; // -2..2, the side it looks to
    for (int32_t y = 0; y < height; ++y)
    {
        for (int32_t x = 0; x < width; ++x)
        {
            const int32_t u = x - width / 2;
            const int32_t v = height - 1 - y;
            if (part == DemoPart::Mount)
            {
                put(x, y, DemoMountAt(facing >= 0 ? x : kDemoMountWidth - 1 - x, y, swing));
            }
            else if (part == DemoPart::Shirt)
            {
                // Over the tunic and the sleeves, with a dark hem.
                const int32_t a = std::abs(u);
                if (v >= 56 && v < 94 && (a < 17 || (a < 22 && v >= 68)))
                    put(x, y, v < 59 || a == 16 || a == 21 ? kFigureDark : kFigureCloth);
            }
            else if (part == DemoPart::Cape)
            {
                // A collar across the shoulders and a flap down each side over the sleeves,
                // hemmed darker, so that it overlaps the shirt.
                const int32_t a = std::abs(u);
                if (v >= 88 && v < 96 && a < 19)
                    put(x, y, kFigureCloth);
                else if (v >= 40 && v < 88 && a >= 14 && a < 24)
                    put(x, y, a == 23 || v < 43 ? kFigureDark : kFigureCloth);
            }
            else if (part == DemoPart::Belt)
            {
                // The strap across the shirt's hem, with a buckle in the middle.
                const int32_t a = std::abs(u);
                if (v >= 52 && v < 60 && a < 18)
                    put(x, y, a < 4 ? kFigureDark : kFigureCloth);
            }
            else if (lying)
            {
                // Falling over about the feet, step by step, until it lies along the ground.
                const double tilt = (key == kDemoDieForward ? 1.0 : -1.0) * 1.5707963 * (step + 1) / 6.0;
                const double c = std::cos(tilt);
                const double s = std::sin(tilt);
                // Raised by its half width as it falls, so that it lies on the ground whole.
                const double w = v - 24.0 * std::abs(s);
                const auto pu = static_cast<int32_t>(std::lround(u * c - w * s));
                const auto pv = static_cast<int32_t>(std::lround(u * s + w * c));
                put(x, y, DemoPersonAt(pu, pv, 0, 0));
            }
            else if (key == kDemoSeated)
            {
                put(x, y, DemoSeatedPersonAt(u, v));
            }
            else
            {
                put(x, y, DemoPersonAt(u, v, key == kDemoAttack ? 0 : swing, facing));
            }
        }
    }
    if (part == DemoPart::Body && key == kDemoAttack)
    {
        // The striking arm swings from overhead to the front, a stick in its hand.
        const double angle = 1.5707963 * (1.0 - step / 5.0);
        for (int32_t k = 0; k < 30; ++k)
        {
            const auto x = static_cast<int32_t>(std::lround(width / 2 + 18 + k * std::cos(angle)));
            const auto y = static_cast<int32_t>(std::lround(height - 88 - k * std::sin(angle)));
            for (int32_t t = 0; t < 4; ++t)
                put(x, y + t, k < 18 ? kFigureTunic : kFigureDark);
        }
    }
    return pixels;
}

// A frame record of indices width x height, its anchor at the bottom centre.
MobFrameImageRecord DemoFrameRecord(uint16_t key, uint16_t number, int32_t width, int32_t height,
                                    const std::vector<uint8_t>& pixels)
{
    MobFrameImageRecord frame;
    frame.key = key;
    frame.number = number;
    frame.left = static_cast<int16_t>(-width / 2);
    frame.top = static_cast<int16_t>(-height);
    frame.right = static_cast<int16_t>(width - width / 2);
    frame.bottom = 0;
    frame.runs = EncodeMobFrameRuns(width, height, pixels);
    return frame;
}

MobFrameImageRecord DemoFrame(DemoPart part, uint16_t key, uint16_t number, uint16_t step, uint16_t direction)
{
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint8_t> pixels = DemoFramePixels(part, key, step, direction, width, height);
    return DemoFrameRecord(key, number, width, height, pixels);
}

// The paperdoll figures: each part standing and facing the viewer, twice the world's size. One
// palette serves every part of a frame set, so each part's colours have their own entries.
constexpr int32_t kPaperdollScale = 2;
struct DemoPaperdollPart
{
    DemoPart part;
    uint32_t art;
    // The frame set's palette index of each of the part's own indices.
    std::array<uint8_t, 6> indices;
    bool female = false;
};
constexpr DemoPaperdollPart kDemoPaperdollParts[] = {
    {DemoPart::Body, demo_mobiles::kBodyAnimation, {0, 1, 2, 3, 4, 5}},
    {DemoPart::Body, demo_mobiles::kFemalePaperdollArt, {0, 1, 2, 3, 4, 5}, true},
    {DemoPart::Shirt, demo_mobiles::kShirtAnimation, {0, 6, 7, 0, 0, 0}},
    {DemoPart::Cape, demo_mobiles::kCapeAnimation, {0, 8, 9, 0, 0, 0}},
    {DemoPart::Belt, demo_mobiles::kBeltAnimation, {0, 10, 11, 0, 0, 0}},
};
const std::vector<std::array<uint8_t, 4>> kDemoPaperdollPalette = {
    {0, 0, 0, 255},     {224, 172, 140, 255}, {60, 42, 32, 255},  {150, 110, 70, 0},
    {70, 74, 96, 255},  {96, 62, 30, 255},    {180, 180, 180, 0}, {40, 40, 60, 255},
    {150, 30, 40, 255}, {80, 15, 25, 255},    {100, 60, 25, 255}, {230, 190, 60, 255}};

// The standing picture of a part facing the viewer, the female body's with long hair down to
// the shoulders.
std::vector<uint8_t> DemoStandingPixels(DemoPart part, bool female, int32_t& w, int32_t& h)
{
    std::vector<uint8_t> pixels = DemoFramePixels(part, kDemoIdle, 0, 2, w, h);
    if (!female || part != DemoPart::Body)
        return pixels;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            uint8_t& index = pixels[static_cast<size_t>(y * w + x)];
            const int32_t v = h - 1 - y;
            if (index == kFigureClear && v >= 92 && v < 116 && std::abs(x - w / 2) < 12)
                index = kFigureHair;
        }
    return pixels;
}

// The part's standing picture scaled up, in the frame set's palette.
std::vector<uint8_t> DemoPaperdollPixels(const DemoPaperdollPart& part, int32_t& width, int32_t& height)
{
    int32_t w = 0;
    int32_t h = 0;
    const std::vector<uint8_t> small = DemoStandingPixels(part.part, part.female, w, h);
    width = w * kPaperdollScale;
    height = h * kPaperdollScale;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            const uint8_t index = small[static_cast<size_t>(y / kPaperdollScale * w + x / kPaperdollScale)];
            pixels[static_cast<size_t>(y * width + x)] =
                index < part.indices.size() ? part.indices[index] : 0;
        }
    return pixels;
}

// The legacy paperdoll's gump art: a part standing in a 90 x 150 image on black, which the
// legacy picture keys out, in 0xAARRGGBB colours by the part's own indices.
constexpr uint32_t kLegacyArtWidth = 90;
constexpr uint32_t kLegacyArtHeight = 150;
constexpr uint32_t kLegacyArtKey = 0xFF000000u;

ArtImage DemoLegacyArt(DemoPart part, const std::array<uint32_t, 6>& colours, bool female)
{
    int32_t w = 0;
    int32_t h = 0;
    const std::vector<uint8_t> pixels = DemoStandingPixels(part, female, w, h);
    ArtImage image;
    image.width = kLegacyArtWidth;
    image.height = kLegacyArtHeight;
    image.pixels.assign(size_t{kLegacyArtWidth} * kLegacyArtHeight, kLegacyArtKey);
    const int32_t left = static_cast<int32_t>(kLegacyArtWidth) / 2 - w / 2;
    const int32_t top = static_cast<int32_t>(kLegacyArtHeight) - 10 - h;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const uint8_t index = pixels[static_cast<size_t>(y * w + x)];
            if (index != kFigureClear && index < colours.size())
                image.pixels[static_cast<size_t>((top + y) * static_cast<int32_t>(kLegacyArtWidth) + left +
                                                 x)] = colours[index];
        }
    return image;
}

// Frame set 64 holds group 0 (frame-set choice 0), frame set 65 group 1.
void AddDemoPaperdollFrameSets(WorldDataSet& data)
{
    for (const uint16_t group : {uint16_t{0}, uint16_t{1}})
    {
        MobFrameTableRecord table;
        table.palette = kDemoPaperdollPalette;
        for (const DemoPaperdollPart& part : kDemoPaperdollParts)
        {
            int32_t width = 0;
            int32_t height = 0;
            const std::vector<uint8_t> pixels = DemoPaperdollPixels(part, width, height);
            table.frames.push_back(
                DemoFrameRecord(group, static_cast<uint16_t>(part.art), width, height, pixels));
            table.extents = {static_cast<int16_t>(-width / 2), static_cast<int16_t>(-height),
                             static_cast<int16_t>(width - width / 2), 0};
        }
        data.AddPaperdollFrameSet(demo_mobiles::kPaperdollFrameSet + group, WriteMobFrameTable(table));
    }
}

void AddDemoFrameTables(WorldDataSet& data, uint32_t animation, DemoPart part)
{
    for (const auto& [key, frames] : kDemoActionFrames)
    {
        MobFrameTableRecord table;
        const bool wide = part == DemoPart::Body && (key == kDemoDieForward || key == kDemoDieBackward);
        const auto extents = [](int32_t width, int32_t height)
        {
            return std::array<int16_t, 4>{static_cast<int16_t>(-width / 2), static_cast<int16_t>(-height),
                                          static_cast<int16_t>(width - width / 2), 0};
        };
        table.extents = part == DemoPart::Mount ? extents(kDemoMountWidth, kDemoMountHeight)
                        : wide                  ? extents(kDemoLyingWidth, kDemoPersonHeight)
                        : key == kDemoAttack    ? extents(kDemoAttackWidth, kDemoPersonHeight)
                                                : extents(kDemoPersonWidth, kDemoPersonHeight);
        // An entry whose fourth byte is 0 takes the hue's ramp at its first byte; without a hue
        // it shows its own colour: the tunic brown, the shirt's cloth grey.
        if (part == DemoPart::Body)
            table.palette = {{0, 0, 0, 255},    {224, 172, 140, 255}, {60, 42, 32, 255},
                             {150, 110, 70, 0}, {70, 74, 96, 255},    {96, 62, 30, 255}};
        else if (part == DemoPart::Shirt)
            table.palette = {{0, 0, 0, 255}, {180, 180, 180, 0}, {40, 40, 60, 255}};
        else if (part == DemoPart::Cape)
            table.palette = {{0, 0, 0, 255}, {150, 30, 40, 255}, {80, 15, 25, 255}};
        else if (part == DemoPart::Belt)
            table.palette = {{0, 0, 0, 255}, {100, 60, 25, 255}, {230, 190, 60, 255}};
        else
            table.palette = {{0, 0, 0, 255}, {128, 84, 44, 255}, {46, 30, 20, 255}, {176, 140, 104, 255}};
        for (uint16_t direction = 0; direction < kDemoStoredDirections; ++direction)
            for (uint16_t step = 0; step < frames; ++step)
            {
                const auto number = static_cast<uint16_t>(direction * frames + step + 1);
                table.frames.push_back(DemoFrame(part, key, number, step, direction));
            }
        data.AddFrameTable(animation * 256u + key, WriteMobFrameTable(table));
    }
}
} // namespace

std::vector<DemoGumpArt> MakeDemoPaperdollGumpArt()
{
    // The tunic and the cloth are grey, so that the body's and the items' hues colour them.
    constexpr std::array<uint32_t, 6> kBody = {0,           0xFFE0AC8Cu, 0xFF3C2A20u,
                                               0xFF969696u, 0xFF464A60u, 0xFF603E1Eu};
    constexpr std::array<uint32_t, 6> kShirt = {0, 0xFFB4B4B4u, 0xFF28283Cu, 0, 0, 0};
    constexpr std::array<uint32_t, 6> kCape = {0, 0xFF961E28u, 0xFF500F19u, 0, 0, 0};
    constexpr std::array<uint32_t, 6> kBelt = {0, 0xFF643C19u, 0xFFE6BE3Cu, 0, 0, 0};
    return {
        {demo_mobiles::kLegacyMaleBase, DemoLegacyArt(DemoPart::Body, kBody, false)},
        {demo_mobiles::kLegacyFemaleBase, DemoLegacyArt(DemoPart::Body, kBody, true)},
        {demo_mobiles::kLegacyItemArt + demo_mobiles::kShirtAnimation,
         DemoLegacyArt(DemoPart::Shirt, kShirt, false)},
        {demo_mobiles::kLegacyFemaleItemArt + demo_mobiles::kShirtAnimation,
         DemoLegacyArt(DemoPart::Shirt, kShirt, true)},
        {demo_mobiles::kLegacyItemArt + demo_mobiles::kCapeAnimation,
         DemoLegacyArt(DemoPart::Cape, kCape, false)},
        {demo_mobiles::kLegacyItemArt + demo_mobiles::kBeltAnimation,
         DemoLegacyArt(DemoPart::Belt, kBelt, false)},
    };
}

void AddDemoMobileAppearance(WorldDataSet& data)
{
    AddDemoFrameTables(data, demo_mobiles::kBodyAnimation, DemoPart::Body);
    AddDemoFrameTables(data, demo_mobiles::kShirtAnimation, DemoPart::Shirt);
    AddDemoFrameTables(data, demo_mobiles::kCapeAnimation, DemoPart::Cape);
    AddDemoFrameTables(data, demo_mobiles::kBeltAnimation, DemoPart::Belt);
    AddDemoFrameTables(data, demo_mobiles::kMountAnimation, DemoPart::Mount);

    AddDemoPaperdollFrameSets(data);
    data.AddSequence(demo_mobiles::kBodySequence, DemoBodySequence(demo_mobiles::kBodySequence));
    data.AddSequence(demo_mobiles::kMountSequence, DemoBodySequence(demo_mobiles::kMountSequence));

    // The body wears its own animation; worn definitions carry the sequence they fit.
    ObjectDefinitionRecord body;
    body.nameId = data.Strings().Id("walker");
    body.sequenceId = static_cast<int32_t>(demo_mobiles::kBodySequence);
    body.properties = {{8, demo_mobiles::kBodyAnimation}, {9, 0}, {10, 0}};
    // Bodies are animations: the object model gives them the mobile animation component.
    body.tileFlags = 0x1000000;
    data.AddObject(demo_mobiles::kBodyType, body);
    // The female body walks with the same animation; its paperdoll picture is its own (11).
    ObjectDefinitionRecord femaleBody = body;
    femaleBody.properties.push_back({11, demo_mobiles::kFemalePaperdollArt});
    data.AddObject(demo_mobiles::kFemaleBodyType, femaleBody);
    ObjectDefinitionRecord ghost = body;
    ghost.nameId = data.Strings().Id("ghost");
    data.AddObject(demo_mobiles::kGhostBodyType, ghost);
    const struct
    {
        uint32_t type;
        const char* name;
        uint32_t worn;
        uint32_t sequence;
    } items[] = {
        {demo_mobiles::kShirtGraphic, "shirt", demo_mobiles::kShirtAnimation, demo_mobiles::kBodySequence},
        {demo_mobiles::kCapeGraphic, "cape", demo_mobiles::kCapeAnimation, demo_mobiles::kBodySequence},
        {demo_mobiles::kBeltGraphic, "belt", demo_mobiles::kBeltAnimation, demo_mobiles::kBodySequence},
        {demo_mobiles::kMountBodyType, "mount", demo_mobiles::kMountAnimation, demo_mobiles::kMountSequence}};
    for (const auto& item : items)
    {
        ObjectDefinitionRecord record;
        record.nameId = data.Strings().Id(item.name);
        record.sequenceId = static_cast<int32_t>(item.sequence);
        // The paperdoll draws the worn animation's art (property 11), the legacy paperdoll its
        // gump art by the same animation id (its own property 11).
        record.properties = {{8, 10000000 + item.worn}, {11, item.worn}};
        record.properties2 = {{11, item.worn}};
        data.AddObject(item.type, record);
        ObjectDefinitionRecord worn;
        worn.nameId = record.nameId;
        worn.sequenceId = static_cast<int32_t>(item.sequence);
        worn.artId = item.worn;
        data.AddObject(10000000 + item.worn, worn);
    }

    // The chair: a sprite like the other items, with its sitting data.
    ObjectDefinitionRecord chair;
    chair.nameId = data.Strings().Id("chair");
    chair.shaders[0] = MakeDemoSpriteShader(data.Strings(), demo_mobiles::kChairGraphic);
    chair.artId = demo_mobiles::kChairGraphic;
    // As wide as a person, its back up to the sitter's shoulders.
    constexpr uint32_t kChairWidth = 48;
    constexpr uint32_t kChairHeight = 64;
    chair.blockA = DemoSpriteExtents(kChairWidth, kChairHeight);
    chair.sittingPresent = 1;
    chair.sitting = {1,
                     demo_mobiles::kChairDirections,
                     static_cast<uint32_t>(demo_mobiles::kChairSeatX),
                     static_cast<uint32_t>(demo_mobiles::kChairSeatY),
                     0,
                     0};
    data.AddObject(demo_mobiles::kChairGraphic, chair);
    std::string chairPath = demo_art::SpriteTexturePath(demo_mobiles::kChairGraphic);
    std::replace(chairPath.begin(), chairPath.end(), '\\', '/');
    data.SetFile(chairPath, WriteTga32(MakeItemArt(kChairWidth, kChairHeight, 0xFF8A5A2Au)));

    std::string xml = "<wearables>\n";
    xml += DemoDrawOrder("", false);
    xml += DemoDrawOrder(" race=\"human\" direction=\"south\"", true);
    xml += "  <wearable torso=\"" + std::to_string(demo_mobiles::kShirtGraphic) +
           "\">\n    <override draworderpriority=\"40\" cape=\"any\"/>\n  </wearable>\n";
    xml += "</wearables>\n";
    data.SetFile("Data/wearables.xml", std::vector<uint8_t>(xml.begin(), xml.end()));
}
