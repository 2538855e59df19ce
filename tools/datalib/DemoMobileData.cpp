// The demonstration world's mobile appearance: the walker body's animation sequence, the worn
// definitions of the scripted shirt, of a cape and a belt and of the mount body its riding item becomes, and
// "Data/wearables.xml" with an order for every situation, one for humans facing south and an override that
// paints the shirt over the cape; and the frame tables of the body, the shirt (its cloth hueable), the cape,
// the belt and the mount, drawn procedurally for every action, five stored directions each.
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
    // The feet stand 25 texels up the composed picture, riders 12 above their mount's.
    sequence.offsets.largeY.fill(25);
    sequence.offsets.smallY.fill(12);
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

// One frame's picture: width x height indices, its anchor at the bottom centre. The step moves
// the legs (or the mount's legs), the stored direction puts a marker on the facing side.
MobFrameImageRecord DemoFrame(DemoPart part, uint16_t key, uint16_t number, uint16_t step, uint16_t direction)
{
    const bool lying = part == DemoPart::Body && (key == kDemoDieForward || key == kDemoDieBackward);
    const int32_t width = part == DemoPart::Mount ? 40 : lying ? 88 : key == kDemoAttack ? 28 : 18;
    const int32_t height = part == DemoPart::Mount ? 26 : 44;
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height), 0);
    const auto put = [&](int32_t x, int32_t y, uint8_t index)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<size_t>(y * width + x)] = index;
    };
    const int32_t swing = static_cast<int32_t>(step % 4) - 1;
    const int32_t facing = static_cast<int32_t>(direction) - 2; // -2..2, the side it looks to
    const bool dying = key == kDemoDieForward || key == kDemoDieBackward;
    if (part == DemoPart::Body && dying)
    {
        // Falling over: the figure tilts step by step until it lies along the ground.
        const double tilt = (key == kDemoDieForward ? 1.0 : -1.0) * 1.5707963 * (step + 1) / 6.0;
        const double c = std::cos(tilt);
        const double sn = std::sin(tilt);
        for (int32_t v = 0; v < 40; ++v) // from the feet up
            for (int32_t u = -6; u <= 6; ++u)
            {
                const bool head = v >= 32;
                if (head && std::abs(u) > 4)
                    continue;
                const int32_t px = width / 2 + static_cast<int32_t>(std::lround(u * c + v * sn));
                const int32_t py = height - 1 - static_cast<int32_t>(std::lround(v * c - u * sn));
                put(px, py, head ? 2 : 1);
            }
    }
    else if (part == DemoPart::Body && key == kDemoSeated)
    {
        for (int32_t y = 2; y < 10; ++y) // head
            for (int32_t x = 5; x < 13; ++x)
                put(x, y, (y == 2 || x == 5 || x == 12) ? 2 : 1);
        for (int32_t y = 10; y < 28; ++y) // torso
            for (int32_t x = 2; x < 16; ++x)
                put(x, y, 1);
        for (int32_t x = 2; x < 16; ++x) // thighs forward, shins down
            for (int32_t y = 28; y < 32; ++y)
                put(x, y, 2);
        for (int32_t y = 32; y < 40; ++y)
        {
            put(12, y, 2);
            put(13, y, 2);
        }
    }
    else if (part == DemoPart::Body)
    {
        for (int32_t y = 2; y < 10; ++y) // head
            for (int32_t x = 5; x < 13; ++x)
                put(x, y, (y == 2 || x == 5 || x == 12) ? 2 : 1);
        put(9 + facing, 5, 2);
        for (int32_t y = 10; y < 30; ++y) // torso and arms
            for (int32_t x = 2; x < 16; ++x)
                put(x, y, 1);
        if (key == kDemoAttack) // the striking arm swings from overhead to the front
            for (int32_t k = 0; k < 10; ++k)
                put(16 + (step * k) / 6, 12 - k + (step * k) / 4, 2);
        for (int32_t y = 30; y < 44; ++y) // legs
        {
            put(5 + swing, y, 2);
            put(6 + swing, y, 2);
            put(11 - swing, y, 2);
            put(12 - swing, y, 2);
        }
    }
    else if (part == DemoPart::Shirt)
    {
        for (int32_t y = 11; y < 29; ++y)
            for (int32_t x = 3; x < 15; ++x)
                put(x, y, (x == 3 || x == 14 || y == 28) ? 2 : 1);
    }
    else if (part == DemoPart::Cape)
    {
        for (int32_t x = 2; x < 16; ++x) // the collar across the shoulders
            for (int32_t y = 9; y < 12; ++y)
                put(x, y, 1);
        for (int32_t y = 12; y < 39; ++y) // a flap down each side, hemmed darker
            for (const int32_t x : {1, 2, 3, 4, 13, 14, 15, 16})
                put(x, y, (x == 1 || x == 16 || y == 38) ? 2 : 1);
    }
    else if (part == DemoPart::Belt)
    {
        for (int32_t y = 28; y < 32; ++y) // the strap below the shirt's hem, with a buckle in the middle
            for (int32_t x = 2; x < 16; ++x)
                put(x, y, (x >= 7 && x < 11) ? 2 : 1);
    }
    else
    {
        for (int32_t y = 6; y < 16; ++y) // the body
            for (int32_t x = 4; x < 36; ++x)
                put(x, y, 1);
        for (int32_t y = 0; y < 8; ++y) // the head, on the facing side
            for (int32_t x = 0; x < 6; ++x)
                put(facing >= 0 ? 34 + x : x, y, 2);
        for (int32_t y = 16; y < 26; ++y) // the legs
            for (const int32_t x : {6, 12, 26, 32})
                put(x + ((y > 20) ? swing : 0), y, 2);
    }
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

void AddDemoFrameTables(WorldDataSet& data, uint32_t animation, DemoPart part)
{
    for (const auto& [key, frames] : kDemoActionFrames)
    {
        MobFrameTableRecord table;
        const bool wide = part == DemoPart::Body && (key == kDemoDieForward || key == kDemoDieBackward);
        table.extents = part == DemoPart::Mount ? std::array<int16_t, 4>{-20, -26, 20, 0}
                        : wide                  ? std::array<int16_t, 4>{-44, -44, 44, 0}
                        : key == kDemoAttack    ? std::array<int16_t, 4>{-14, -44, 14, 0}
                                                : std::array<int16_t, 4>{-9, -44, 9, 0};
        // Index 1 the main colour (the shirt's cloth takes the hue's ramp at 180), 2 the outline.
        if (part == DemoPart::Body)
            table.palette = {{0, 0, 0, 255}, {224, 172, 140, 255}, {70, 50, 40, 255}};
        else if (part == DemoPart::Shirt)
            table.palette = {{0, 0, 0, 255}, {180, 180, 180, 0}, {40, 40, 60, 255}};
        else if (part == DemoPart::Cape)
            table.palette = {{0, 0, 0, 255}, {150, 30, 40, 255}, {80, 15, 25, 255}};
        else if (part == DemoPart::Belt)
            table.palette = {{0, 0, 0, 255}, {100, 60, 25, 255}, {230, 190, 60, 255}};
        else
            table.palette = {{0, 0, 0, 255}, {120, 80, 40, 255}, {50, 30, 20, 255}};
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

void AddDemoMobileAppearance(WorldDataSet& data)
{
    AddDemoFrameTables(data, demo_mobiles::kBodyAnimation, DemoPart::Body);
    AddDemoFrameTables(data, demo_mobiles::kShirtAnimation, DemoPart::Shirt);
    AddDemoFrameTables(data, demo_mobiles::kCapeAnimation, DemoPart::Cape);
    AddDemoFrameTables(data, demo_mobiles::kBeltAnimation, DemoPart::Belt);
    AddDemoFrameTables(data, demo_mobiles::kMountAnimation, DemoPart::Mount);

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
        record.properties = {{8, 10000000 + item.worn}};
        data.AddObject(item.type, record);
        ObjectDefinitionRecord worn;
        worn.nameId = record.nameId;
        worn.sequenceId = static_cast<int32_t>(item.sequence);
        data.AddObject(10000000 + item.worn, worn);
    }

    // The chair: a sprite like the other items, with its sitting data.
    ObjectDefinitionRecord chair;
    chair.nameId = data.Strings().Id("chair");
    chair.shaders[0] = MakeDemoSpriteShader(data.Strings(), demo_mobiles::kChairGraphic);
    chair.artId = demo_mobiles::kChairGraphic;
    constexpr uint32_t kChairWidth = 22;
    constexpr uint32_t kChairHeight = 30;
    chair.blockA = {
        0, 0, kChairWidth, kChairHeight, static_cast<uint32_t>(-static_cast<int32_t>(kChairWidth / 2)), 0};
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
