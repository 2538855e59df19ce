// Writers of the world data for tests, fuzz seeds and the demo data set: facet definitions
// (type 23), sectors (type 9), and a data set that packs them with terrain and object
// definitions, the string dictionary, the game-data tables and an asset map into an archive.
#pragma once

#include "tools/datalib/AnimationRecordWriter.h"
#include "tools/datalib/DefinitionRecordWriter.h"
#include "tools/datalib/HousingWaypointRecordWriter.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/SoundEncoder.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

struct FacetAreaRectRecord
{
    uint32_t x1 = 0;
    uint32_t y1 = 0;
    uint32_t x2 = 0;
    uint32_t y2 = 0;
};

struct FacetAreaRecord
{
    uint32_t index = 0;
    uint32_t label = 0;
    std::array<uint8_t, 3> values{};
    uint8_t mapIndex = 0xFF;
    std::vector<FacetAreaRectRecord> rects;
};

struct FacetRecord
{
    uint8_t leadByte = 0;
    uint32_t label = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    std::array<uint8_t, 3> headerValues{};
    std::vector<FacetAreaRecord> areas;
};

RecordBytes WriteFacetDefinition(const FacetRecord& record);

struct SectorEdgeRecord
{
    uint8_t code = 0; // direction code 0..7 (others are corrupt)
    int8_t z = 0;
    uint32_t tileId = 0;
};

struct SectorStaticRecord
{
    uint32_t graphic = 0;
    int8_t z = 0;
    uint32_t hue = 0;
};

struct SectorSquareRecord
{
    int8_t z = 0;
    uint16_t tileId = 0;
    std::vector<SectorEdgeRecord> edges;
    std::vector<SectorStaticRecord> statics;
};

// A whole sector: 4096 squares, x outer, y inner.
class SectorRecordBuilder
{
public:
    SectorRecordBuilder(uint8_t facet, uint16_t sectorId);
    SectorSquareRecord& Square(int32_t x, int32_t y) { return m_squares[static_cast<size_t>(x * 64 + y)]; }
    RecordBytes Bytes() const;

private:
    uint8_t m_facet;
    uint16_t m_sectorId;
    std::vector<SectorSquareRecord> m_squares;
};

// The sector number of a cell on a facet whose height is `facetHeight` cells.
uint32_t SectorNumberOf(int32_t x, int32_t y, uint32_t facetHeight);
inline uint32_t SectorAssetId(uint32_t sectorNumber, uint32_t facet)
{
    return (sectorNumber << 6) | (facet & 0x3F);
}

// Everything one world needs, written as one archive with "Data/assetmap.xml".
class WorldDataSet
{
public:
    DefinitionStrings& Strings() { return m_strings; }
    void AddFacet(uint32_t facet, const FacetRecord& record)
    {
        m_facets[facet] = WriteFacetDefinition(record);
    }
    void AddSector(uint32_t assetId, RecordBytes bytes) { m_sectors[assetId] = std::move(bytes); }
    void AddTerrain(uint32_t terrainType, const TerrainDefinitionRecord& record)
    {
        m_terrains[terrainType] = WriteTerrainDefinition(record);
    }
    void AddObject(uint32_t type, const ObjectDefinitionRecord& record)
    {
        m_objects[type] = WriteObjectDefinition(record);
    }
    void AddMultiCollection(uint32_t id, const MultiCollectionRecord& record)
    {
        m_multis[id] = AnimationRecordWriter::MultiCollection(record);
    }
    void AddAnimation(uint32_t id, const AnimationDefinitionRecord& record)
    {
        m_animations[id] = AnimationRecordWriter::AnimationDefinition(record);
    }
    void AddSequence(uint32_t id, const AnimationSequenceRecord& record)
    {
        m_sequences[id] = AnimationRecordWriter::AnimationSequence(record);
    }
    // An effect definition collection (asset type 13) under its effect id.
    void AddEffectCollection(uint32_t id, RecordBytes bytes) { m_effects[id] = std::move(bytes); }
    // A file under "Data/Effects/" (the scenes and scripts the effect definitions name).
    void SetEffectFile(const std::string& name, std::vector<uint8_t> bytes)
    {
        SetFile("Data/Effects/" + name, std::move(bytes));
    }
    // A mobile frame table (asset type 16) under its number, animation id x 256 + frame key.
    void AddFrameTable(uint32_t number, RecordBytes bytes) { m_frameTables[number] = std::move(bytes); }
    // A paperdoll frame set (asset type 18).
    void AddPaperdollFrameSet(uint32_t number, RecordBytes bytes)
    {
        m_paperdollFrameSets[number] = std::move(bytes);
    }
    // The one housing catalogue and waypoint table (asset id 0 of types 20 and 21).
    void SetCustomHousingPieces(const CustomHousingPiecesRecord& record)
    {
        m_housing = WriteCustomHousingPieces(record);
    }
    void SetWaypointInitData(const WaypointInitDataRecord& record)
    {
        m_waypoints = WriteWaypointInitData(record);
    }
    // A row of "data/gamedata/legacyterrainmap.csv": tile id -> terrain type and variant.
    void AddLegacyTerrain(uint32_t tileId, uint32_t terrainType, uint32_t variant)
    {
        m_legacy.emplace_back(tileId, terrainType, variant);
    }
    std::string LegacyTerrainCsv() const;
    // Another game-data table, by its file name under "data/gamedata/" (e.g. "abilities.csv"),
    // with its header lines; the legacy terrain map is built from the rows above instead.
    void SetGameDataTable(const std::string& fileName, std::string text)
    {
        m_gameData[fileName] = std::move(text);
    }
    // Another file of the archive, by its name there (e.g. "Build/Hues/Hues.dds").
    void SetFile(const std::string& name, std::vector<uint8_t> bytes) { m_files[name] = std::move(bytes); }
    // A file that the client's packed texture types load by number (world art, the lighting
    // maps): the archive holds it under its name and the asset map maps the number to it.
    void SetNumberedFile(uint8_t resourceType, uint32_t number, const std::string& name,
                         std::vector<uint8_t> bytes)
    {
        m_numbered[{resourceType, number}] = name;
        SetFile(name, std::move(bytes));
    }
    std::string AssetMapXml() const;
    // False when the archive cannot be written.
    bool WriteArchive(const std::string& path) const;

private:
    DefinitionStrings m_strings;
    std::map<uint32_t, RecordBytes> m_facets;
    std::map<uint32_t, RecordBytes> m_sectors;
    std::map<uint32_t, RecordBytes> m_terrains;
    std::map<uint32_t, RecordBytes> m_objects;
    std::map<uint32_t, RecordBytes> m_multis;
    std::map<uint32_t, RecordBytes> m_animations;
    std::map<uint32_t, RecordBytes> m_sequences;
    std::map<uint32_t, RecordBytes> m_frameTables;
    std::map<uint32_t, RecordBytes> m_paperdollFrameSets;
    std::map<uint32_t, RecordBytes> m_effects;
    RecordBytes m_housing;
    RecordBytes m_waypoints;
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> m_legacy;
    std::map<std::string, std::string> m_gameData;
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::map<std::pair<uint8_t, uint32_t>, std::string> m_numbered;
};

// The demonstration world's effects: three scenes of the engine's particle systems under
// "Data/Effects/" and their effect definition collections: a burst (collection 0, what a missing
// effect id plays), the lightning flash (666) and a looping sparkle (demo_effects::kSparkle);
// the particle scripts of data/effects with their textures and mesh, and the collection of the
// burning fire script (demo_effects::kFire), the circle of transparency's texture and the hued
// sparkling bottle (demo_effects::kHuedSparkleType); part of MakeDemoWorldData, after the items'
// art.
void AddDemoEffects(WorldDataSet& data);

namespace demo_effects
{
constexpr uint32_t kBurst = 0;
constexpr uint32_t kLightning = 666;
constexpr uint32_t kSparkle = 3001;
constexpr const char* kBurstScene = "demo_burst.nif";
constexpr const char* kLightningScene = "demo_lightning.nif";
constexpr const char* kSparkleScene = "demo_sparkle.nif";
constexpr float kBurstSeconds = 1.2f;
constexpr float kLightningSeconds = 0.6f;
// The sparkle's loop.
constexpr float kSparkleSeconds = 2.0f;
// The sparkle stands this many height units above its object's anchor.
constexpr float kSparkleRise = 8.0f;
// The test shard's particle request (effect number 3000) plays this collection: the fire script,
// burning until it is stopped.
constexpr uint32_t kFire = 2999;
constexpr const char* kFireScript = "demo_fire.ems";
constexpr const char* kFountainScript = "demo_fountain.ems";
constexpr const char* kEmberScript = "demo_ember.ems";
constexpr const char* kDebrisScript = "demo_debris.ems";
// The player's circle of transparency: a disc whose alpha falls to its rim (the circle's alpha
// test keeps every pixel inside the rim), loaded by the number of its name.
constexpr const char* kCircleTexture = "Data/Textures/00000016_circle_of_trans.tga";
constexpr uint32_t kCircleTextureNumber = 16;
constexpr uint32_t kCircleTextureSize = 64;
// A bottle that sparkles in its own hue: an item type whose definition lists the sparkle scene
// with the object's hue taken, drawn with the bottle's art.
constexpr uint32_t kHuedSparkleType = 0x0F42;
constexpr uint32_t kHuedSparkleArt = 0x0F3F;
constexpr const char* kFlamesTexture = "demo_flames.tga";
constexpr const char* kGlowTexture = "demo_glow.tga";
constexpr const char* kSmokeTexture = "demo_smoke.tga";
constexpr const char* kDebrisMesh = "demo_debris.nif";
} // namespace demo_effects

// The demonstration world's world effects: the bolt (the test shard's moving effect, also the
// projectile's fallback graphic) and the default explosion as animated items of three glowing
// balls, the rain and snow scenes, and a short earthquake collection; part of MakeDemoWorldData.
void AddDemoWorldEffects(WorldDataSet& data);

namespace demo_world_effects
{
constexpr uint32_t kBoltType = 0x36D4;
constexpr uint32_t kBoltFrames[3] = {0x36D5, 0x36D6, 0x36D7};
constexpr uint32_t kExplosionType = 14027;
constexpr uint32_t kExplosionFrames[3] = {14028, 14029, 14030};
constexpr uint32_t kBallCell = 48;
constexpr uint32_t kBallSheetWidth = 256;
constexpr uint32_t kBallSheetHeight = 64;
constexpr float kBallDelay = 0.08f;
constexpr const char* kRainScene = "00070006_Rain.nif";
constexpr const char* kSnowScene = "00070000_Snow.nif";
// The test shard's earthquake (effect number 2992): a second of shaking.
constexpr uint32_t kEarthquake = 2991;
constexpr double kEarthquakeAmplitude = 0.15;
constexpr double kEarthquakeSeconds = 1.0;
constexpr double kEarthquakeFrequency = 6.0;
} // namespace demo_world_effects

// The demonstration keyword table of the speech (UTF-16 little-endian records "id,phrase"):
// '*bank*' is 2, '*guards*' 3, '*vendor buy*' 4, '*vendor sell*' 5 and 'i seek shelter' 6.
constexpr const char* kDemoSpeechTablePath = "Data/speech.csv";
std::vector<uint8_t> DemoSpeechTable();

// The demonstration sounds and music under "data/audio": the sound table and the music table,
// short effects (16- and 8-bit PCM WAV, one IMA ADPCM) and looping tracks of two tones each
// (Ogg/Vorbis, one MP3), every tone a frequency of its own, at least 110 Hz from the others; part of
// MakeDemoWorldData.
void AddDemoAudio(WorldDataSet& data);

namespace demo_audio
{
constexpr const char* kFolder = "data/audio";
constexpr float kEffectSeconds = 0.25f;
constexpr float kTrackToneSeconds = 1.0f;

struct DemoSound
{
    uint32_t number;
    const char* file;
    float frequency;
    SoundCodec codec;
};

struct DemoTrack
{
    uint32_t number;
    const char* file;
    float first; // the first second's tone, then the second's
    float second;
    SoundCodec codec;
};

constexpr uint32_t kContainerOpenSound = 72; // the backpack gump's
constexpr uint32_t kContainerCloseSound = 88;
constexpr uint32_t kWorldArtSound = 581; // the world viewer's art mode
constexpr uint32_t kShardSound = 302;    // the test shard's, near the player
constexpr uint32_t kButtonSound = 50;    // the default interface's buttons
constexpr uint32_t kBlastSound = 519;    // the test shard's slow bolt exploding
constexpr DemoSound kSounds[] = {
    {kContainerOpenSound, "container_open.wav", 880.0f, SoundCodec::Pcm16Wav},
    {kContainerCloseSound, "container_close.wav", 770.0f, SoundCodec::PcmU8Wav},
    {kWorldArtSound, "world_art.wav", 990.0f, SoundCodec::ImaAdpcmWav},
    {kShardSound, "shard_bell.wav", 1320.0f, SoundCodec::Pcm16Wav},
    {kButtonSound, "button_click.wav", 1980.0f, SoundCodec::Pcm16Wav},
    {kBlastSound, "bolt_blast.wav", 2090.0f, SoundCodec::Pcm16Wav},
};

constexpr uint32_t kLoginTrack = 8;
constexpr uint32_t kShardTrack = 12; // the test shard's
constexpr uint32_t kWarTrack = 38;
constexpr uint32_t kWarTrackFacet5 = 75;
constexpr uint32_t kDeathTrack = 42;
constexpr DemoTrack kTracks[] = {
    {kLoginTrack, "login.ogg", 440.0f, 660.0f, SoundCodec::OggVorbis},
    {kShardTrack, "shard.ogg", 330.0f, 550.0f, SoundCodec::OggVorbis},
    {kWarTrack, "war.mp3", 220.0f, 1210.0f, SoundCodec::Mp3},
    {kWarTrackFacet5, "war_far.ogg", 1430.0f, 1540.0f, SoundCodec::OggVorbis},
    {kDeathTrack, "death.ogg", 1650.0f, 1870.0f, SoundCodec::OggVorbis},
};
} // namespace demo_audio

// The small demonstration world: facet 0's definition and the four sectors around cell
// (1000, 1000) with rolling terrain of two terrain types and a few statics, the definition of the
// test shard's player body (400), a small housing catalogue with its stairs multi, a waypoint
// table, and a few rows of every game-data table, written as an archive. The client's run command and the
// chunk tests load it.
WorldDataSet MakeDemoWorldData();

// The demonstration data's English string table (language 1) under kEnglishTablePath, which the
// asset map gives the localized strings (resource type 15): the user folders' names, the names
// and descriptions of the skills and the texts the default interface and the message handlers
// look up in the demonstration world; and the skill table ("skilldata.csv") that names the
// skills by those texts. Part of MakeDemoWorldData.
void AddDemoStrings(WorldDataSet& data);
std::vector<uint8_t> DemoEnglishStringTable();
std::string DemoSkillDataCsv();

namespace demo_strings
{
constexpr const char* kEnglishTablePath = "Data/Strings/1.lst";
constexpr uint32_t kSkillCount = 58;
// Skill n (1 to kSkillCount, the server's number plus one).
constexpr uint32_t SkillNameId(uint32_t skill)
{
    return 1077000 + skill;
}
constexpr uint32_t SkillDescriptionId(uint32_t skill)
{
    return 1077100 + skill;
}
// Skill n's icon is kSkillIconBase + n; the abilities table's rows 1 to kAbilityCount show the
// icons kAbilityIconBase + row - 1.
constexpr uint32_t kSkillIconBase = 5000;
constexpr uint32_t kAbilityIconBase = 100;
constexpr uint32_t kAbilityCount = 3;
} // namespace demo_strings

// The terrain definitions of the demonstration world with their layers: grass and dirt blended
// by soft masks, a pond of water, and their world-art textures; part of MakeDemoWorldData. (No
// cell is of a terrain that is never drawn: such a hole shows the clear colour, which a user
// takes for a fault.)
void AddDemoTerrainLayers(WorldDataSet& data);

namespace demo_terrain
{
constexpr uint32_t kGrassType = 1;
constexpr uint32_t kDirtType = 2;
constexpr uint32_t kWaterType = 6;
constexpr uint32_t kWaterTile = 5;
// A pond of 4 x 4 cells east of the player's (1000, 1000).
constexpr bool InPond(int32_t x, int32_t y)
{
    return x >= 1003 && x <= 1006 && y >= 995 && y <= 998;
}
} // namespace demo_terrain

// The demonstration world's housing catalogue (walls with a window, a floor, a roof and stairs
// made of a multi, with the pieces' object definitions and the stairs' multi collection) and
// its waypoint table; part of MakeDemoWorldData.
void AddDemoHousingAndWaypoints(WorldDataSet& data);

// A small tent (a multi collection of a floor, two walls and a window that keeps its own hue)
// that the test shard's multi target request names; part of MakeDemoWorldData.
void AddDemoPlacementMulti(WorldDataSet& data);

namespace demo_placement
{
constexpr uint32_t kTentMulti = 9002;
} // namespace demo_placement

// The containers the test shard's scripted world shows (a backpack, a chest and a pouch, which
// carry the container flag) and the items it puts into them; part of MakeDemoWorldData.
void AddDemoContainerObjects(WorldDataSet& data);

// The walker body's animation sequence (idle, walk, run, two deaths, attack and seated, with
// lookups for modes 1, 2 and 6), the chair, the definitions of the body and of the scripted
// shirt and mount with their worn
// animations, and "Data/wearables.xml"; part of MakeDemoWorldData. The frame tables are not
// part of it.
void AddDemoMobileAppearance(WorldDataSet& data);

// The legacy paperdoll's gump art of the demonstration bodies and worn items, by gump id.
struct DemoGumpArt
{
    uint32_t id;
    ArtImage image;
};
std::vector<DemoGumpArt> MakeDemoPaperdollGumpArt();

namespace demo_mobiles
{
constexpr uint32_t kBodyType = 10000400;
// The body a dead player walks in (the test shard's ghost): the walker's figure.
constexpr uint32_t kGhostBodyType = 10000402;
constexpr uint32_t kBodySequence = 400;
constexpr uint32_t kBodyAnimation = 400;
// The female body character creation shows: it walks as the male one does, and its paperdoll
// picture (frame 401 of the paperdoll frame sets) has long hair.
constexpr uint32_t kFemaleBodyType = 10000401;
constexpr uint32_t kFemalePaperdollArt = 401;
constexpr uint32_t kMountSequence = 401;
constexpr uint32_t kShirtGraphic = 0x1517;
constexpr uint32_t kShirtAnimation = 601;
// A cape (layer 20) and a belt (layer 12) that nobody in the scripted world wears: a test dresses
// the walker in them to see the worn layers' painting order.
constexpr uint32_t kCapeGraphic = 0x1515;
constexpr uint32_t kCapeAnimation = 602;
constexpr uint8_t kCapeLayer = 20;
constexpr uint32_t kBeltGraphic = 0x153B;
constexpr uint32_t kBeltAnimation = 603;
constexpr uint8_t kBeltLayer = 12;
constexpr uint32_t kMountGraphic = 16040;
// A mount item worn on the riding layer becomes the mobile of its graphic's mount body (117 for
// this graphic): that type carries the mount's appearance.
constexpr uint32_t kMountBodyType = 10000117;
constexpr uint32_t kMountAnimation = 200;
// The paperdoll frame sets 64 and 65 (asset type 18) draw the body and the worn items; the
// legacy paperdoll draws the gump art of the male and female bodies and of each worn animation
// (the female one first where it exists).
constexpr uint32_t kPaperdollFrameSet = 64;
constexpr uint32_t kLegacyMaleBase = 12;
constexpr uint32_t kLegacyFemaleBase = 13;
constexpr uint32_t kLegacyItemArt = 50000;
constexpr uint32_t kLegacyFemaleItemArt = 60000;
// A chair that can be sat on facing north (direction 0): the seated picture stands 14 texels up.
constexpr uint32_t kChairGraphic = 0x0B5E;
constexpr uint32_t kChairDirections = 1;
constexpr int32_t kChairSeatX = 0;
constexpr int32_t kChairSeatY = -14;
} // namespace demo_mobiles

// The demonstration house the test shard places near the player and the boat it sails: their
// multi collections and the object definitions of their tiles and of the house design's tiles;
// part of MakeDemoWorldData.
void AddDemoMultis(WorldDataSet& data);

namespace demo_multis
{
constexpr uint32_t kHouseCollection = 9100;
constexpr int16_t kHouseHalfWidth = 3;
constexpr uint32_t kFoundationGraphic = 1171;
constexpr uint32_t kPostGraphic = 1284;
constexpr uint32_t kDesignWallGraphic = 1285;
constexpr uint32_t kDesignFloorGraphic = 1172;
// The boat the test shard sails: a deck of 5 x 3 tiles with a mast amidships.
constexpr uint32_t kBoatCollection = 9200;
constexpr int16_t kBoatHalfLength = 2;
constexpr int16_t kBoatHalfBeam = 1;
constexpr uint32_t kBoatDeckGraphic = 1173;
constexpr uint32_t kBoatMastGraphic = 1286;
} // namespace demo_multis

namespace demo_containers
{
constexpr uint32_t kBackpack = 0x0E75;
constexpr uint32_t kChest = 0x0E42;
constexpr uint32_t kPouch = 0x0E79;
constexpr uint32_t kGem = 0x0F26;
constexpr uint32_t kCoins = 0x0EED;
constexpr uint32_t kBottle = 0x0F3F;
constexpr uint32_t kScroll = 0x0F40;
} // namespace demo_containers

// The numbers the demo catalogue and waypoint table use, for the tests that load them.
namespace demo_housing
{
constexpr uint32_t kStairsComponent = 1;
constexpr uint32_t kRoofComponent = 2;
constexpr uint32_t kWallComponent = 4;
constexpr uint32_t kFloorComponent = 5;
constexpr uint32_t kExpansionBit = 0x1;
// The expansion of the second category of walls and floors (demo_multis' design pieces).
constexpr uint32_t kDesignExpansionBit = 0x2;
constexpr uint32_t kWallGraphic = 1280;
constexpr uint32_t kWallCornerGraphic = 1281;
constexpr uint32_t kWindowGraphic = 1282;
constexpr uint32_t kFloorGraphic = 1169;
constexpr uint32_t kRoofGraphic = 1290;
constexpr uint32_t kStairsMulti = 9001;
constexpr uint32_t kStairsStepGraphic = 1300;
constexpr uint32_t kTownWaypointX = 1000;
constexpr uint32_t kTownWaypointY = 1000;
} // namespace demo_housing
