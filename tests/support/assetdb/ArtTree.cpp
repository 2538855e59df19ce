// The art source trees and database packages of the data-build tests.
#include "tests/support/assetdb/ArtTree.h"

#include "assetdb/database/Database.h"
#include "tests/support/ImageWriter.h"
#include "tests/support/NifBuilder.h"
#include "tests/support/assetdb/ZoneTree.h"
#include "tools/datalib/AssetDatabaseWriter.h"
#include "tools/datalib/QmpWriter.h"

#include <filesystem>
#include <fstream>

namespace arttest
{
namespace
{
constexpr const char* kMainMarker = "000 - main source directory.txt";
constexpr const char* kFigureMarker = "000 - main figure source directory.txt";
constexpr const char* kMarkerText = "Art sources of this kind live below this folder.\n";

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}
} // namespace

void ArtTree::Bytes(const std::string& path, std::vector<uint8_t> bytes)
{
    m_files[path] = std::move(bytes);
}

void ArtTree::Text(const std::string& path, const std::string& text)
{
    m_files[path] = {text.begin(), text.end()};
}

void ArtTree::Png(const std::string& path, qm::test::Image image)
{
    m_pngs[path] = std::move(image);
}

void ArtTree::RemoveFolder(const std::string& folder)
{
    const std::string prefix = folder + "/";
    std::erase_if(m_files, [&prefix](const auto& file) { return file.first.starts_with(prefix); });
    std::erase_if(m_pngs, [&prefix](const auto& file) { return file.first.starts_with(prefix); });
}

bool ArtTree::Write(const std::string& root) const
{
    for (const auto& [path, bytes] : m_files)
    {
        if (!WriteBytes(std::filesystem::path(root) / path, bytes))
            return false;
    }
    for (const auto& [path, image] : m_pngs)
    {
        const std::filesystem::path file = std::filesystem::path(root) / path;
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        std::string error;
        if (!qm::test::WritePng(file.string(), image, error))
            return false;
    }
    return true;
}

std::vector<uint8_t> SceneFile()
{
    // One node named "Root".
    niftest::NifBytes bytes;
    bytes.Header(0x14030009, 1).U16(1).Text("NiNode").U16(0).U32(niftest::kEmptyNodeRecordSize);
    bytes.U32(1).U32(4).Text("Root").U32(0);
    bytes.NodeRecord(0);
    bytes.U32(1).U32(0);
    return bytes.Get();
}

std::vector<uint8_t> DdsFile()
{
    imagetest::DdsOptions options;
    options.width = 4;
    options.height = 4;
    options.fourCC = imagetest::FourCC("DXT1");
    const uint8_t indices[16] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    return imagetest::WriteDds(options, imagetest::Dxt1Block(0xF800, 0x001F, indices));
}

qm::test::Image PngImage()
{
    qm::test::Image image;
    image.width = 2;
    image.height = 2;
    image.rgba = {200, 150, 120, 255, 190, 140, 110, 255, 180, 130, 100, 255, 170, 120, 90, 255};
    return image;
}

// fixtures: old/rock.nif, rock.dds, town/well.dds, town/well.nif (4 sources; Rock.nif at the
//           top is the duplicate of old/rock.nif, readme.txt is not a source)
// figures: body.figpart, body.png, helm.modelswitch, helm.nif, knight.characterart,
//          skin.imageswitch (6)
// equipment: sword.dds, sword.nif (2)
// zones: zones.dat, regions/region001.layout, zone001/{offset.pcx, sector.dat, terrain.pcx,
//        textures/textures.csv} (6, the last four in zone 1)
// skies: clear.dome, clouds.dds, haze.post, moon.nif, noon.light, summer.day (6)
ArtTree MakeSampleArtTree()
{
    ArtTree tree;
    tree.Text(std::string("fixtures/") + kMainMarker, kMarkerText);
    tree.Bytes("fixtures/old/rock.nif", SceneFile());
    tree.Bytes("fixtures/Rock.nif", SceneFile());
    tree.Bytes("fixtures/rock.dds", DdsFile());
    tree.Bytes("fixtures/town/well.nif", SceneFile());
    tree.Bytes("fixtures/town/well.dds", DdsFile());
    tree.Text("fixtures/readme.txt", "Props of the harbour town.\n");

    tree.Text(std::string("figures/") + kFigureMarker, kMarkerText);
    tree.Text("figures/body.figpart", "<figpart name=\"body\" type=\"body\">\n"
                                      "  <decal location=\"chest\">\n"
                                      "    <mask image=\"body.png\"/>\n"
                                      "    <diffuse image=\"body.png\" alphabits=\"0\"/>\n"
                                      "  </decal>\n"
                                      "</figpart>\n");
    tree.Png("figures/body.png", PngImage());
    tree.Text("figures/helm.modelswitch", "<modelswitch>\n"
                                          "  <art race=\"human\" gender=\"male\" file=\"helm.nif\"/>\n"
                                          "</modelswitch>\n");
    tree.Bytes("figures/helm.nif", SceneFile());
    tree.Text("figures/knight.characterart",
              "<characterart race=\"human\" gender=\"male\" skeleton=\"biped\" animation=\"warrior\">\n"
              "  <figpart name=\"body\"/>\n"
              "</characterart>\n");
    tree.Text("figures/skin.imageswitch", "<imageswitch>\n"
                                          "  <art race=\"human\" gender=\"female\" file=\"body.png\"/>\n"
                                          "</imageswitch>\n");

    tree.Text(std::string("equipment/") + kMainMarker, kMarkerText);
    tree.Bytes("equipment/sword.nif", SceneFile());
    tree.Bytes("equipment/sword.dds", DdsFile());

    zonetest::ZoneTree zones;
    zones.Text("zones.dat",
               "[region001]\nskydome=clear\n" + zonetest::ZoneTree::ZoneSection(1, 1, 0, 0, 1, 1));
    zones.Zone(1, 1, 1);
    zones.Text("regions/region001.layout", "<region>\n  <zone number=\"1\" x=\"0\" y=\"0\"/>\n</region>\n");
    for (const auto& [path, bytes] : zones.Files())
        tree.Bytes("zones/" + path, bytes);
    tree.Text(std::string("zones/") + kMainMarker, kMarkerText);

    tree.Text(std::string("skies/") + kMainMarker, kMarkerText);
    tree.Text("skies/clear.dome",
              "<dome lightsource=\"sun\">\n"
              "  <background draw=\"1\">\n"
              "    <ring elevation=\"0\"><near h=\"0.6\" s=\"0.5\" l=\"0.7\"/><far h=\"0.6\" s=\"0.4\" "
              "l=\"0.8\"/></ring>\n"
              "  </background>\n"
              "  <fog><color h=\"0.6\" s=\"0.2\" l=\"0.8\"/><range far=\"9000\" depth=\"0.2\"/></fog>\n"
              "  <cloudlayer><texture file=\"clouds.dds\"/><altitude height=\"800\"/></cloudlayer>\n"
              "  <object track=\"moon\"><model file=\"moon.nif\"/><size degrees=\"3\"/></object>\n"
              "</dome>\n");
    tree.Bytes("skies/clouds.dds", DdsFile());
    tree.Text("skies/haze.post", "<post/>\n");
    tree.Bytes("skies/moon.nif", SceneFile());
    tree.Text("skies/noon.light", "<skylight lightsource=\"sun\">\n"
                                  "  <light target=\"terrain\"><ambient><base l=\"0.4\"/></ambient></light>\n"
                                  "</skylight>\n");
    tree.Text("skies/summer.day", "<schedule>\n"
                                  "  <ecliptic inclination=\"23\" elevation=\"40\" daybias=\"0\"/>\n"
                                  "  <dome file=\"clear.dome\" time=\"0600\"/>\n"
                                  "  <light file=\"noon.light\" time=\"1200\"/>\n"
                                  "</schedule>\n");
    return tree;
}

std::vector<uint8_t> MakeSampleDatabase()
{
    AssetDatabaseWriter writer;
    const int32_t rock = writer.AddSource(CorvAssets::kKindFixtures, 0, "rock.nif");
    writer.AddSource(CorvAssets::kKindFixtures, 0, "retired.nif");
    writer.AddSource(CorvAssets::kKindFigures, 0, "notes");
    writer.AddRecord(CorvAssets::kDescFixtures, MakeAssetRecord(56, {{0, static_cast<uint32_t>(rock)}}));
    std::vector<uint8_t> patch(12, 0);
    patch[8] = 1; // zone 1, column 0, row 0
    writer.AddRecord(CorvAssets::kDescPatches, patch);
    writer.AddRecord(CorvAssets::kDescRegions,
                     MakeAssetRecord(32, {{0, 1}, {1, 1}, {3, 1}, {4, 0xFFFFFFFFu}, {5, 0xFFFFFFFFu}}));
    return writer.Build();
}

bool WriteDatabasePackage(const std::string& path, const std::vector<uint8_t>& database)
{
    QmpWriter writer;
    writer.Add("assetdb/tessmor.db", database, 1);
    return writer.WriteFile(path);
}
} // namespace arttest
