// The demonstration world's mobile appearance: the walker body's animation sequence, the worn
// definitions of the scripted shirt and mount, and "Data/wearables.xml" with an order for every
// situation, one for humans facing south and an override that paints the shirt over the cape.
#include "tools/datalib/AnimationRecordWriter.h"
#include "tools/datalib/WorldDataWriter.h"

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
                   {3, 6, 10.0f},  // die
                   {9, 6, 12.0f}}; // attack
    for (const auto& entry : actions)
    {
        SequenceActionRecord action;
        action.action = entry.action;
        action.framesPerDirection = entry.frames;
        action.frameRate = entry.rate;
        sequence.actions.push_back(action);
    }
    SequenceLookupRecord walking;
    walking.index = 1;
    walking.movementActions = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
    walking.alternatives = {{0, 255, {9}}, {3, 255, {3}}};
    SequenceLookupRecord riding;
    riding.index = 2;
    riding.parentIndex = 1;
    riding.movementActions = {{1, 2, 2}};
    sequence.lookups = {walking, riding};
    return sequence;
}
} // namespace

void AddDemoMobileAppearance(WorldDataSet& data)
{
    data.AddSequence(demo_mobiles::kBodySequence, DemoBodySequence(demo_mobiles::kBodySequence));
    data.AddSequence(demo_mobiles::kMountSequence, DemoBodySequence(demo_mobiles::kMountSequence));

    // The body wears its own animation; worn definitions carry the sequence they fit.
    ObjectDefinitionRecord body;
    body.nameId = data.Strings().Id("walker");
    body.sequenceId = static_cast<int32_t>(demo_mobiles::kBodySequence);
    body.properties = {{8, demo_mobiles::kBodyAnimation}, {9, 0}, {10, 0}};
    data.AddObject(demo_mobiles::kBodyType, body);
    const struct
    {
        uint32_t type;
        const char* name;
        uint32_t worn;
        uint32_t sequence;
    } items[] = {
        {demo_mobiles::kShirtGraphic, "shirt", demo_mobiles::kShirtAnimation, demo_mobiles::kBodySequence},
        {demo_mobiles::kMountGraphic, "mount", demo_mobiles::kMountAnimation, demo_mobiles::kMountSequence}};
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

    std::string xml = "<wearables>\n";
    xml += DemoDrawOrder("", false);
    xml += DemoDrawOrder(" race=\"human\" direction=\"south\"", true);
    xml += "  <wearable torso=\"" + std::to_string(demo_mobiles::kShirtGraphic) +
           "\">\n    <override draworderpriority=\"40\" cape=\"any\"/>\n  </wearable>\n";
    xml += "</wearables>\n";
    data.SetFile("Data/wearables.xml", std::vector<uint8_t>(xml.begin(), xml.end()));
}
