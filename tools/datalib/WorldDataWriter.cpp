// The facet and sector record writers and the world data set's archive.
#include "tools/datalib/WorldDataWriter.h"

#include "tools/datalib/AssetFileWriter.h"
#include "tools/datalib/DemoArtData.h"
#include "tools/datalib/QmpWriter.h"
#include "tools/datalib/RecordWriter.h"
#include "world/objects/ObjectTypes.h"

namespace
{
// The localized string tables (type 15) are raw files to their factory: their mapping names no
// packed format, which the asset map would hold against the factory's.
constexpr const char* kAssetMap = R"(<assetmap>
  <patternmap resourcetype="3" fileFormat="packed" directory="world/terrain/" prefix="t" suffix=".def"/>
  <patternmap resourcetype="6" fileFormat="packed" directory="world/objects/" prefix="o" suffix=".def"/>
  <patternmap resourcetype="9" fileFormat="packed" directory="world/sectors/" prefix="s" suffix=".sec"/>
  <patternmap resourcetype="11" fileFormat="packed" directory="world/animations/" prefix="a" suffix=".def"/>
  <patternmap resourcetype="12" fileFormat="packed" directory="world/sequences/" prefix="q" suffix=".seq"/>
  <patternmap resourcetype="13" fileFormat="packed" directory="world/effects/" prefix="e" suffix=".eff"/>
  <patternmap resourcetype="16" fileFormat="packed" directory="world/framesets/" prefix="r" suffix=".fs"/>
  <patternmap resourcetype="18" fileFormat="packed" directory="world/paperdoll/" prefix="p" suffix=".fs"/>
  <patternmap resourcetype="19" fileFormat="packed" directory="world/multis/" prefix="m" suffix=".mul"/>
  <patternmap resourcetype="20" fileFormat="packed" directory="world/housing/" prefix="h" suffix=".def"/>
  <patternmap resourcetype="21" fileFormat="packed" directory="world/waypoints/" prefix="w" suffix=".def"/>
  <patternmap resourcetype="23" fileFormat="packed" directory="world/facets/" prefix="f" suffix=".fac"/>
  <patternmap resourcetype="15" directory="Data/Strings/" suffix=".lst"/>
)";

void AddAll(QmpWriter& writer, const std::map<uint32_t, RecordBytes>& records, const std::string& prefix,
            const std::string& suffix)
{
    for (const auto& [id, bytes] : records)
        writer.Add(prefix + std::to_string(id) + suffix, bytes, 1);
}
// A few invented rows of each game-data table, in the tables' column orders: the first column
// is the key; abilities have two header lines, the others one.
void AddDemoGameData(WorldDataSet& data)
{
    data.SetGameDataTable(
        "abilities.csv",
        "Abilities of the demonstration world\n"
        "Id,Label,Description,Name,Icon,TextId,RequestId,Cost,Delay,Range,Flags,Group,Target\n"
        "1,mend,Closes small wounds.,Mend,100,1076001,1,10,5,0,0,1,Self\n"
        "2,strike,A heavy blow at the current target.,Strike,101,1076002,2,15,3,1,0,1,Current\n"
        "3,beacon,Marks a spot on the ground.,Beacon,102,1076003,3,20,10,12,0,2,Cursor\n");
    data.SetGameDataTable("mobart.csv", "Id,Name,Notes\n"
                                        "400,walker,a person on foot\n"
                                        "401,hound,a four-legged animal\n");
    data.SetGameDataTable("bugreport.csv", "Id,NameTextId,Name,ServerId\n"
                                           "1,1078001,Interface,1\n"
                                           "2,1078002,World,2\n"
                                           "3,1078003,Combat,3\n");
    data.SetGameDataTable("weaponability.csv", "Id,Name,Description,Primary,Secondary\n"
                                               "0,Bare hands,fights without a weapon,1,2\n"
                                               "1,Cleave,strikes two foes,1,2\n"
                                               "2,Disarm,knocks the weapon away,2,3\n");
    data.SetGameDataTable("legacycontainers.csv", "GumpId,Left,Top,Right,Bottom,Texture\n"
                                                  "60,44,65,186,159,demo_backpack\n"
                                                  "61,20,30,150,120,demo_chest\n");
    data.SetGameDataTable("equipconv.csv", "Body,ArtId,ConvertedArtId,GumpId,Hue\n"
                                           "400,5100,5101,50000,0\n"
                                           "401,5100,5102,50001,0\n");
    data.SetFile(kDemoSpeechTablePath, DemoSpeechTable());
}
} // namespace

std::vector<uint8_t> DemoSpeechTable()
{
    static constexpr char16_t kRecords[] = u"2,*bank*\r\n"
                                           u"3,*guards*\r\n"
                                           u"4\t*vendor buy*\r\n"
                                           u"5,*vendor sell*\r\n"
                                           u"6,i seek shelter\r\n";
    std::vector<uint8_t> bytes;
    for (const char16_t* unit = kRecords; *unit != 0; ++unit)
    {
        bytes.push_back(static_cast<uint8_t>(*unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(*unit >> 8));
    }
    return bytes;
}

RecordBytes WriteFacetDefinition(const FacetRecord& record)
{
    RecordWriter out;
    out.U8(record.leadByte).U32(record.label).U32(record.width).U32(record.height);
    for (uint8_t value : record.headerValues)
        out.U8(value);
    out.U32(static_cast<uint32_t>(record.areas.size()));
    for (const FacetAreaRecord& area : record.areas)
    {
        out.U32(area.index).U32(area.label);
        for (uint8_t value : area.values)
            out.U8(value);
        out.U8(area.mapIndex).U32(static_cast<uint32_t>(area.rects.size()));
        for (const FacetAreaRectRecord& rect : area.rects)
            out.U32(rect.x1).U32(rect.y1).U32(rect.x2).U32(rect.y2);
    }
    return out.Take();
}

SectorRecordBuilder::SectorRecordBuilder(uint8_t facet, uint16_t sectorId)
    : m_facet(facet), m_sectorId(sectorId), m_squares(64 * 64)
{
}

RecordBytes SectorRecordBuilder::Bytes() const
{
    RecordWriter out;
    out.U8(m_facet).U16(m_sectorId);
    for (const SectorSquareRecord& square : m_squares)
    {
        out.Put(square.z).U16(square.tileId).U8(static_cast<uint8_t>(square.edges.size()));
        for (const SectorEdgeRecord& edge : square.edges)
            out.U8(edge.code).Put(edge.z).U32(edge.tileId);
        out.U8(static_cast<uint8_t>(square.statics.size()));
        for (const SectorStaticRecord& instance : square.statics)
            out.U32(instance.graphic).Put(instance.z).U32(instance.hue);
    }
    return out.Take();
}

uint32_t SectorNumberOf(int32_t x, int32_t y, uint32_t facetHeight)
{
    const int32_t perColumn = static_cast<int32_t>((facetHeight + 63) / 64);
    return static_cast<uint32_t>((x / 64) * perColumn + (y / 64));
}

std::string WorldDataSet::LegacyTerrainCsv() const
{
    std::string text = "TileId,TerrainType,Variant\n";
    for (const auto& [tile, type, variant] : m_legacy)
        text += std::to_string(tile) + "," + std::to_string(type) + "," + std::to_string(variant) + "\n";
    return text;
}

std::string WorldDataSet::AssetMapXml() const
{
    std::string text = kAssetMap;
    for (const auto& [key, name] : m_numbered)
        text += "  <simplemap resourcetype=\"" + std::to_string(key.first) + "\" resourcenumber=\"" +
                std::to_string(key.second) + "\" fileFormat=\"packed\" filename=\"" + name + "\"/>\n";
    return text + "</assetmap>";
}

bool WorldDataSet::WriteArchive(const std::string& path) const
{
    QmpWriter writer;
    writer.Add("Data/assetmap.xml", TextBytes(AssetMapXml()), 1);
    writer.Add("Build/StringDictionary/string_dictionary.bin", m_strings.DictionaryBytes(), 1);
    writer.Add("data/gamedata/legacyterrainmap.csv", TextBytes(LegacyTerrainCsv()), 1);
    for (const auto& [fileName, text] : m_gameData)
        writer.Add("data/gamedata/" + fileName, TextBytes(text), 1);
    for (const auto& [fileName, bytes] : m_files)
        writer.Add(fileName, bytes, 1);
    AddAll(writer, m_terrains, "world/terrain/t", ".def");
    AddAll(writer, m_objects, "world/objects/o", ".def");
    AddAll(writer, m_sectors, "world/sectors/s", ".sec");
    AddAll(writer, m_facets, "world/facets/f", ".fac");
    AddAll(writer, m_multis, "world/multis/m", ".mul");
    AddAll(writer, m_animations, "world/animations/a", ".def");
    AddAll(writer, m_sequences, "world/sequences/q", ".seq");
    AddAll(writer, m_frameTables, "world/framesets/r", ".fs");
    AddAll(writer, m_paperdollFrameSets, "world/paperdoll/p", ".fs");
    AddAll(writer, m_effects, "world/effects/e", ".eff");
    if (!m_housing.empty())
        writer.Add("world/housing/h0.def", m_housing, 1);
    if (!m_waypoints.empty())
        writer.Add("world/waypoints/w0.def", m_waypoints, 1);
    return writer.WriteFile(path);
}

WorldDataSet MakeDemoWorldData()
{
    WorldDataSet data;
    FacetRecord facet;
    facet.label = 1075000;
    facet.width = 7168;
    facet.height = 4096;
    FacetAreaRecord town;
    town.label = 1075001;
    town.rects.push_back(FacetAreaRectRecord{960, 960, 1040, 1040});
    facet.areas.push_back(town);
    data.AddFacet(0, facet);

    // Tile 3 is grass (terrain 1), tile 4 is dirt (terrain 2, variant 1, impassable flag 0x40),
    // tile 5 water (terrain 6).
    data.AddLegacyTerrain(3, 1, 0);
    data.AddLegacyTerrain(4, 2, 1);
    data.AddLegacyTerrain(demo_terrain::kWaterTile, demo_terrain::kWaterType, 0);
    AddDemoTerrainLayers(data);
    ObjectDefinitionRecord tree;
    tree.nameId = data.Strings().Id("tree");
    tree.tileFlags = 0x40;
    SetDemoSpriteArt(data.Strings(), tree, 3274);
    data.AddObject(3274, tree);
    ObjectDefinitionRecord oak;
    oak.nameId = data.Strings().Id("tall oak");
    oak.tileFlags = 0x40;
    SetDemoSpriteArt(data.Strings(), oak, demo_art::kTallOakType);
    data.AddObject(demo_art::kTallOakType, oak);
    ObjectDefinitionRecord floor;
    floor.nameId = data.Strings().Id("floor");
    floor.tileFlags = 0x200;
    SetDemoSpriteArt(data.Strings(), floor, 1169);
    data.AddObject(1169, floor);
    ObjectDefinitionRecord bush;
    bush.nameId = data.Strings().Id("bush");
    bush.tileFlags = demo_art::kFoliageFlag;
    SetDemoSpriteArt(data.Strings(), bush, demo_art::kBushType);
    data.AddObject(demo_art::kBushType, bush);
    // The test shard's player body (400, a mobile type), so the client can make its player.
    ObjectDefinitionRecord walker;
    walker.nameId = data.Strings().Id("walker");
    data.AddObject(kMobileTypeBase + 400, walker);
    AddDemoGameData(data);
    AddDemoStrings(data);
    AddDemoHousingAndWaypoints(data);
    AddDemoContainerObjects(data);
    AddDemoPlacementMulti(data);
    AddDemoMultis(data);
    AddDemoArt(data);
    AddDemoAnimatedItem(data);
    AddDemoLighting(data);
    AddDemoItemArt(data);
    AddDemoMobileAppearance(data);
    AddDemoEffects(data);
    AddDemoWorldEffects(data);
    AddDemoAudio(data);

    // Sectors 15 and 16 of columns 15 and 16: cells 960..1087 on both axes.
    for (int32_t column = 15; column <= 16; ++column)
    {
        for (int32_t row = 15; row <= 16; ++row)
        {
            const uint32_t number = SectorNumberOf(column * 64, row * 64, 4096);
            SectorRecordBuilder sector(0, static_cast<uint16_t>(number));
            for (int32_t x = 0; x < 64; ++x)
            {
                for (int32_t y = 0; y < 64; ++y)
                {
                    SectorSquareRecord& square = sector.Square(x, y);
                    const int32_t cellX = column * 64 + x;
                    const int32_t cellY = row * 64 + y;
                    square.z = static_cast<int8_t>((cellX + cellY) % 5);
                    square.tileId = ((cellX / 8 + cellY / 8) % 3 == 0) ? 4 : 3;
                    if (demo_terrain::InPond(cellX, cellY))
                        square.tileId = demo_terrain::kWaterTile;
                    if (cellX % 17 == 0 && cellY % 13 == 0)
                        square.statics.push_back(SectorStaticRecord{3274, square.z, 0});
                    if (cellX == demo_art::kLampX && cellY == demo_art::kLampY)
                        square.statics.push_back(SectorStaticRecord{demo_art::kLampType, square.z, 0});
                    if (cellX == demo_art::kTallOakX && cellY == demo_art::kTallOakY)
                        square.statics.push_back(SectorStaticRecord{demo_art::kTallOakType, square.z, 0});
                    if (cellX == demo_art::kBushX && cellY == demo_art::kBushY)
                        square.statics.push_back(
                            SectorStaticRecord{demo_art::kBushType, demo_art::kBushZ, 0});
                    if (cellX == 1001 && cellY == 1001)
                    {
                        // Two floors of one height keep their order behind a lower tree.
                        square.statics.push_back(SectorStaticRecord{1169, 0, 1});
                        square.statics.push_back(SectorStaticRecord{1169, 0, 2});
                        square.statics.push_back(SectorStaticRecord{3274, -5, 3});
                    }
                }
            }
            data.AddSector(SectorAssetId(number, 0), sector.Bytes());
        }
    }
    return data;
}
