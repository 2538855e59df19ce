// What the radar tests share: facets 0 and 1 of 1024 x 1024 cells with traced overview images of
// five and two levels and two areas each, the UI's runtime textures kept by a recording
// publisher, the application's events on a test bus, a script host with the radar functions,
// and the radar's pixels read back cell by cell.
#pragma once

#include "UITextureTestSupport.h"

#include "core/events/TeleportRequest.h"
#include "core/geometry/Dxt1Block.h"
#include "engine/core/NiInit.h"
#include "game_ui/interface/InterfaceShell.h"
#include "game_ui/maps/FacetMapImages.h"
#include "game_ui/scenes/RadarScriptFunctions.h"
#include "game_ui/scenes/RadarTexture.h"
#include "script/LuaScriptHost.h"
#include "tests/support/FacetImageWriter.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/game_ui/ScriptCallResults.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "world/data/QMFacetDefinition.h"

#include <array>
#include <cstring>

namespace RadarTest
{
constexpr uint32_t kFacetSide = 1024;
constexpr uint32_t kFacetLabel = 1075000;
constexpr uint32_t kAreaLabel = 1076000;

class RadarApplication final : public qm_interface::IInterfaceApplication
{
public:
    CorvUi::IUiEventBus* GetEventBus() override { return &bus; }
    InterfaceTest::TestBus bus;
};

// Notes the teleport requests it hears.
class TeleportRecorder final : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override
    {
        if (const auto* request = dynamic_cast<const Core::TeleportRequest*>(&event))
            requests.push_back({request->GetX(), request->GetY(), request->GetFacet()});
    }
    std::vector<std::array<int32_t, 3>> requests;
};

class RadarFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm_maps::SetFacetImageFolder(folder.Path() + "/");
        qm_maps::SetFacetDefinitionSource(
            [this](uint32_t facet) -> std::shared_ptr<QMFacetDefinition>
            {
                const auto found = definitions.find(facet);
                return found != definitions.end() ? found->second : nullptr;
            });
        // Facet 0: area 0 the whole facet, area 1 a 500 x 400 corner, area 2 1000 + 980 cells
        // and area 3 no rectangle; facet 1: area 1 drawn from facet 0's images.
        Define(0, 5, {{0, 0, kFacetSide - 1, kFacetSide - 1}, {100, 100, 600, 500}, {0, 0, 1000, 980}, {}});
        Define(1, 2, {{0, 0, kFacetSide - 1, kFacetSide - 1}});
        definitions[1]->AddArea(1, kAreaLabel + 1, 0, 0, 0, 0);
        definitions[1]->AddAreaRect(1, 0, 0, 200, 200);
        host.SetMessageSink([this](int, std::string_view text) { messages.emplace_back(text); });
        ASSERT_TRUE(host.OpenState());
        qm_scenes::RegisterRadarLuaFunctions(host);
    }
    void TearDown() override
    {
        qm_scenes::DestroyRadarTexture();
        qm_scenes::ClearRadarDirty();
        qm_maps::ClearFacetImages();
        qm_maps::SetFacetDefinitionSource(nullptr);
        qm_maps::SetFacetImageFolder("");
    }

    void Define(uint32_t facet, uint32_t levels, const std::vector<std::array<uint32_t, 4>>& areas)
    {
        auto definition =
            std::make_shared<QMFacetDefinition>(0, kFacetLabel + facet, kFacetSide, kFacetSide, 0, 0, 0);
        for (uint32_t area = 0; area < areas.size(); ++area)
        {
            definition->AddArea(area, kAreaLabel + area, 0, 0, 0, 0xFF);
            if (areas[area][2] != 0)
                definition->AddAreaRect(area, areas[area][0], areas[area][1], areas[area][2], areas[area][3]);
        }
        definitions[facet] = definition;
        ASSERT_TRUE(folder.WriteFile(qm_maps::BuildFacetImageName(facet, 0),
                                     facetimage::TracedFacetImage(kFacetSide, kFacetSide, levels, levels)));
    }

    // The radar with a 200 x 200 window, following nothing, centred on (x, y) of facet 0.
    qm_scenes::RadarTexture& CentredRadar(int32_t x = 500, int32_t y = 500, int32_t area = 0,
                                          int32_t facet = 0)
    {
        qm_scenes::RadarTexture* radar = qm_scenes::CreateRadarTexture();
        radar->SetWindowSize(200, 200, true, false);
        radar->SetCenter(x, y, 0, area, facet);
        return *radar;
    }

    std::string Call(const std::string& call) { return ScriptCallResults(host, call); }

    // The RGBA of a world cell in the radar's image at level 0.
    static std::array<uint8_t, 4> CellColour(const qm_scenes::RadarTexture& radar, int32_t x, int32_t y)
    {
        const NiPixelData& pixels = *radar.GetPixels();
        const auto column = static_cast<uint32_t>(x - radar.GetCovered().left);
        const auto row = static_cast<uint32_t>(y - radar.GetCovered().top);
        const uint32_t across = (pixels.GetWidth(0) + 3) / 4;
        uint8_t cells[64];
        DecodeDxt1Block(pixels.GetPixels(0) + ((row / 4) * across + column / 4) * 8, cells);
        const uint8_t* cell = cells + ((row % 4) * 4 + column % 4) * 4;
        return {cell[0], cell[1], cell[2], cell[3]};
    }

    // The engine outlives everything of the fixtures built on this one (their worlds go first).
    struct ScopedEngine
    {
        ScopedEngine() { NiInit(nullptr); }
        ~ScopedEngine() { NiShutdown(); }
    };
    ScopedEngine engine;
    ScopedTempFolder folder;
    std::map<uint32_t, std::shared_ptr<QMFacetDefinition>> definitions;
    UITextureTest::RecordingPublisher publisher;
    ScopedService<qm_scenes::IUiTexturePublisher> installedPublisher{&publisher};
    RadarApplication application;
    ScopedService<qm_interface::IInterfaceApplication> installedApplication{&application};
    LuaScriptHost host;
    std::vector<std::string> messages;
};
} // namespace RadarTest
