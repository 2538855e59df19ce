// What the generic gump tests share: a running UI with the default interface's skin and gump
// templates (read from the source tree), gump art of known sizes in a mounted archive, the script-variable
// host, the application's event bus for GG_DATA_READY and a game connection whose sent bytes the
// tests read.
#pragma once

#include "../scenes/UITextureTestSupport.h"

#include "files/fs/CorvInputFile.h"
#include "game_ui/gumps/GGumpItem.h"
#include "game_ui/gumps/GenericGump.h"
#include "game_ui/gumps/GenericGumpLuaFunctions.h"
#include "game_ui/interface/InterfaceShell.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptPathPolicy.h"
#include "script/ScriptVarSetters.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceResources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace GenericGumpTest
{
// The gump art the tests use, with its sizes.
struct ArtSize
{
    uint32_t id;
    uint32_t width;
    uint32_t height;
};
constexpr ArtSize kGumpArt[] = {
    {100, 20, 10}, {101, 22, 12},  {208, 14, 14}, {209, 14, 14}, {210, 16, 16}, {211, 16, 16},
    {108, 28, 28}, {5100, 30, 20}, {247, 40, 20}, {248, 40, 20}, {9266, 8, 8},
};
// Nine-piece sets: every piece 10 x 10.
constexpr uint32_t kNinePieceSets[] = {3000, 9200};
constexpr const char* kTileSheet = "Data/SpriteArt/00003821.tga";
constexpr uint32_t kTile = 3821;

inline std::string ReadSourceFile(const std::string& relative)
{
    std::ifstream file(std::string(QM_UI_SOURCE_DIR) + "/../" + relative, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class BusApplication final : public qm_interface::IInterfaceApplication
{
public:
    explicit BusApplication(CorvUi::IUiEventBus& bus) : m_bus(bus) {}
    CorvUi::IUiEventBus* GetEventBus() override { return &m_bus; }

private:
    CorvUi::IUiEventBus& m_bus;
};

class GumpFixture : public UITextureTest::UITextureFixture
{
protected:
    void SetUp() override
    {
        UITextureFixture::SetUp();
        for (const ArtSize& art : kGumpArt)
            world.Texture(GumpArtPath(art.id), art.width, art.height);
        for (const uint32_t set : kNinePieceSets)
        {
            for (uint32_t piece = 0; piece < 9; ++piece)
                world.Texture(GumpArtPath(set + piece), 10, 10);
        }
        world.Texture(kTileSheet, 64, 64);
        ASSERT_TRUE(world.Mount());
        // The tile's art is 44 x 44 at (4, 2) of its sheet; its legacy art the same at (0, 0).
        auto tile = world.Item(kTile, kTileSheet, 4, 2, 48, 46);
        tile->SetShader1(MakeQMShaderFilename(kTileSheet));
        tile->SetBlockB({0, 0, 44, 44, 0, 0});

        CorvUi::GetDefinitionRegistry().Clear();
        resources = std::make_unique<CorvUi::InterfaceResources>();
        ui = std::make_unique<CorvUi::CorvelInterface>(working.Folder() / "logs",
                                                       [] { return CorvUi::UiWallTime{}; });
        CorvUi::InterfaceServices services;
        services.events = &bus;
        resources->Install(services);
        services.readFile = [](const std::string& path, std::string& contents)
        {
            const std::unique_ptr<CorvInputFile> file =
                FileSystem::OpenInputFile(path.c_str(), FileSystem::kLookupLooseThenArchives);
            if (!file)
                return false;
            contents.assign(file->GetSize(), '\0');
            if (!contents.empty())
                file->Read(contents.data(), 1, contents.size());
            return true;
        };
        ASSERT_TRUE(ui->Initialize(services));
        ui->SetScreenSize(800.0f, 600.0f);
        ui->GetLuaHost()->GetPathPolicy().SetUserInterfaceFolder(".");
        SetScriptVarHost(ui->GetLuaHost());
        ui->AddKnownEvent(qm_gumps::GenericGump::kEventDataReady);
        ASSERT_TRUE(Run("SystemData = SystemData or {} SystemData.Events = SystemData.Events or {} "
                        "SystemData.Events.GG_DATA_READY = 196634"));
        // Lists of (wide) strings joined for comparison, and a gump's table or an empty one.
        ASSERT_TRUE(Run(
            "function Joined(list) local names = {} for i, v in ipairs(list or {}) do "
            "names[i] = tostring(v) end return table.concat(names, ',') end "
            "function GumpTable(id) return (GumpData and GumpData.Gumps and GumpData.Gumps[id]) or {} end "
            "function HasGumpTable(id) return GumpData ~= nil and GumpData.Gumps ~= nil and "
            "GumpData.Gumps[id] ~= nil end"));
        // Offsets stay in the gump's own units unless a test scales it.
        ui->SetGenericGumpScale(1.0f);
        qm_gumps::RegisterGenericGumpOnRClicked(*ui->GetLuaHost());
        qm_gumps::RegisterGenericGumpItemFunctions(*ui->GetLuaHost());
        // The skin first: the gump templates build on its scroll bar.
        for (const char* file : {"Skin.xml", "Skin.lua", "GenericGump.lua"})
        {
            ASSERT_TRUE(working.Folder().WriteFile(
                std::string("ui/") + file, ReadSourceFile(std::string("data/interface/Default/") + file)));
        }
        for (const char* font : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
        {
            const std::filesystem::path fonts = working.Folder() / "ui/Fonts";
            std::filesystem::create_directories(fonts);
            std::filesystem::copy_file(std::filesystem::path(QM_TEST_FONT_DIR) / font, fonts / font);
        }
        ASSERT_TRUE(Run(R"(LoadResources("ui", "ui", "Skin.xml"))"));
        ASSERT_TRUE(working.Folder().WriteFile("ui/GenericGump.xml",
                                               ReadSourceFile("data/interface/Default/GenericGump.xml")));
        ASSERT_TRUE(Run(R"(LoadResources("ui", "ui", "GenericGump.xml"))"));
        ownsDefinitions = !MessageDefinitionTableExists();
        ASSERT_TRUE(CreateMessageDefinitionTable());
        ASSERT_TRUE(CreateGameServerConnection());
    }
    void TearDown() override
    {
        qm_gumps::CloseAllGenericGumps();
        qm_gumps::ClearGumpPositions();
        if (GetGameServerConnection())
            DestroyGameServerConnection();
        if (ownsDefinitions)
            DestroyMessageDefinitionTable();
        SetScriptVarHost(nullptr);
        ui.reset();
        resources.reset();
        CorvUi::GetDefinitionRegistry().Clear();
        UITextureFixture::TearDown();
    }

    static std::string GumpArtPath(uint32_t id)
    {
        char path[96];
        std::snprintf(path, sizeof(path), "Data/Interface/Default/Textures/GumpArt/%08u.tga", id);
        return path;
    }
    static std::vector<uint8_t> Layout(const std::string& text) { return {text.begin(), text.end()}; }

    qm_gumps::GenericGump* Open(const std::string& layout, uint32_t gumpId = 77, uint32_t serial = 0x1234,
                                std::vector<std::u16string> lines = {u"Alpha", u"Beta", u"Gamma"})
    {
        const auto count = static_cast<uint32_t>(lines.size());
        return qm_gumps::GenericGump::Open(40, 50, Layout(layout), std::move(lines), count, serial, gumpId);
    }
    // The item made by the index-th command that made one, counting from the gump's first item.
    CorvUi::Window* Window(const std::string& name) const { return ui->FindWindow(name); }
    static std::string ItemName(int32_t number) { return "GenericGumpItem" + std::to_string(number); }

    bool Run(const std::string& lua) { return ui->GetLuaHost()->RunString(lua.c_str(), lua.size(), "test"); }
    std::string String(const std::string& expression)
    {
        EXPECT_TRUE(Run("TestValue = tostring(" + expression + ")")) << expression;
        LuaVariablePath path;
        ui->GetLuaHost()->MakeVariablePath(0, path, "TestValue");
        LuaData value;
        EXPECT_TRUE(ui->GetLuaHost()->ReadAtPath(path, LuaData::kString, value)) << expression;
        return std::string(value.GetString());
    }
    Bytes TakeSent()
    {
        Bytes all =
            GetGameServerConnection() ? ContainerBytes(GetGameServerConnection()->GetSendQueue()) : Bytes();
        Bytes fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }
    size_t Dispatched(uint32_t id) const
    {
        return static_cast<size_t>(std::count(bus.dispatched.begin(), bus.dispatched.end(), id));
    }

    UITextureTest::ArtWorld world;
    ScopedWorkingFolder working;
    InterfaceTest::TestBus bus;
    BusApplication application{bus};
    ScopedService<qm_interface::IInterfaceApplication> installedApplication{&application};
    std::unique_ptr<CorvUi::InterfaceResources> resources;
    std::unique_ptr<CorvUi::CorvelInterface> ui;
    bool ownsDefinitions = false;

private:
    size_t m_seen = 0;
};
} // namespace GenericGumpTest
