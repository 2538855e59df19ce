// The game's shader registry and library: which class a name gives on which device, the death
// shader preference, the library-creation callback, directory copies and the start-up steps.
#include "render/gameshaders/QMShaderLibrary.h"
#include "engine/core/NiShader.h"
#include "engine/core/NiShaderLibraryInfo.h"
#include "render/gameshaders/QMShaderRegistry.h"
#include "render/gameshaders/QMSpriteShaders.h"
#include "tests/render/gameshaders/GameShaderTestScope.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/render/ShaderFolderHost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
using gameshadertest::GameShaderTest;

std::string ClassOf(NiShader* shader)
{
    return shader != nullptr ? shader->GetRTTI()->GetName() : std::string("none");
}

TEST_F(GameShaderTest, TheSpriteShaderIsHlslWithPixelShaders20AndVertexShaders11)
{
    ASSERT_NE(Start(0xFFFF0200u, 0xFFFE0101u), nullptr);
    EXPECT_EQ(ClassOf(Retrieve("QMSpriteShader")), "QMSpriteShaderHLSL");
    EXPECT_EQ(ClassOf(Retrieve("QMSpriteUIShader")), "QMSpriteUIShaderHLSL");
}

TEST_F(GameShaderTest, LowerShaderVersionsOrSoftwareVertexProcessingGiveTheFixedFunctionClasses)
{
    struct Case
    {
        uint32_t pixel;
        uint32_t vertex;
        uint32_t deviceKind;
    };
    for (const Case c : {Case{0xFFFF0104u, 0xFFFE0300u, 0}, Case{0xFFFF0300u, 0xFFFE0100u, 0},
                         Case{0xFFFF0300u, 0xFFFE0300u, 3}})
    {
        SCOPED_TRACE(c.pixel);
        SCOPED_TRACE(c.deviceKind);
        ASSERT_NE(Start(c.pixel, c.vertex, c.deviceKind), nullptr);
        EXPECT_EQ(ClassOf(Retrieve("QMSpriteShader")), "QMSpriteShaderFFP");
        EXPECT_EQ(ClassOf(Retrieve("QMSpriteUIShader")), "QMSpriteUIShaderFFP");
        Restart();
    }
}

TEST_F(GameShaderTest, MissingProgramFilesFallBackToTheFixedFunctionClass)
{
    ScopedTempFolder empty;
    gameshadertest::ShaderFolder() = empty.Path();
    // The library's second folder is relative to the working folder: started from the source
    // tree it would find the real programs.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(empty.Path());
    const bool started = Start() != nullptr;
    const std::string found = started ? ClassOf(Retrieve("QMSpriteShader")) : std::string();
    std::filesystem::current_path(previous);
    ASSERT_TRUE(started);
    EXPECT_EQ(found, "QMSpriteShaderFFP");
}

TEST_F(GameShaderTest, ProgramFilesThatAreLinksToADeviceAreRefusedUnread)
{
    // Every program source a link to an endless device: reading one would never end.
    ScopedTempFolder folder;
    for (const auto& entry : std::filesystem::directory_iterator(gameshadertest::SourceShaderFolder()))
    {
        ASSERT_EQ(::symlink("/dev/zero", (folder / entry.path().filename().string()).c_str()), 0);
    }
    gameshadertest::ShaderFolder() = folder.Path();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.Path());
    const bool started = Start() != nullptr;
    std::string text = "stale";
    const bool read = ReadGameProgramFile("QMSprite.vsh", text);
    const std::string found = started ? ClassOf(Retrieve("QMSpriteShader")) : std::string();
    std::filesystem::current_path(previous);
    ASSERT_TRUE(started);
    EXPECT_FALSE(read);
    EXPECT_EQ(found, "QMSpriteShaderFFP");
}

TEST_F(GameShaderTest, SingleEntryNamesWorkOnAnyDeviceAndOtherLetterCasesFindNothing)
{
    ASSERT_NE(Start(0xFFFF0000u, 0xFFFE0000u), nullptr);
    EXPECT_EQ(ClassOf(Retrieve("QMSpriteShaderMob")), "QMSpriteShaderMob");
    EXPECT_EQ(ClassOf(Retrieve("QMSpriteShaderShadow")), "QMSpriteShaderShadow");
    EXPECT_EQ(ClassOf(Retrieve("QMSpriteShaderDepthOnly")), "QMSpriteShaderDepthOnly");
    EXPECT_EQ(Retrieve("qmspriteshader"), nullptr);
    EXPECT_EQ(Retrieve("QMSPRITESHADERMOB"), nullptr);
}

TEST_F(GameShaderTest, TerrainWaterEffectsAndPostProcessEntriesMakeTheirClasses)
{
    ASSERT_NE(Start(), nullptr);
    EXPECT_EQ(ClassOf(Retrieve("QMTerrainShader")), "QMTerrainShader");
    EXPECT_EQ(ClassOf(Retrieve("QMStaticTerrainShader")), "QMStaticTerrainShader");
    EXPECT_EQ(ClassOf(Retrieve("QMWaterShader")), "QMWaterShader");
    EXPECT_EQ(ClassOf(Retrieve("QMLightingShader")), "QMLightingShader");
    EXPECT_EQ(ClassOf(Retrieve("QMNightMapShader")), "QMNightMapShader");
    EXPECT_EQ(ClassOf(Retrieve("QMShadowShader")), "QMShadowShader");
    EXPECT_EQ(ClassOf(Retrieve("QMEffectsShader")), "QMEffectsShaderHLSL");
}

TEST_F(GameShaderTest, EffectsFallBackToTheFixedFunctionClassWithoutPixelShaders)
{
    ASSERT_NE(Start(0xFFFF0000u, 0xFFFE0000u), nullptr);
    EXPECT_EQ(ClassOf(Retrieve("QMEffectsShader")), "QMEffectsShaderFFP");
}

// Stand-ins for the two death shader classes: the HLSL one initialises only when allowed.
bool s_hlslDeathWorks = true;
class TestDeathShaderHLSL : public QMSpriteShaderShadow
{
public:
    bool Initialize() override { return s_hlslDeathWorks && QMSpriteShaderShadow::Initialize(); }
};
class TestDeathShaderFFP : public QMSpriteShaderShadow
{
};
std::string s_made;
NiShader* MakeHlslDeath()
{
    s_made = "QMDeathShaderHLSL";
    return new TestDeathShaderHLSL;
}
NiShader* MakeFfpDeath()
{
    s_made = "QMDeathShaderFFP";
    return new TestDeathShaderFFP;
}

TEST_F(GameShaderTest, TheHardwareDeathSettingChoosesWhichDeathShaderIsTriedFirst)
{
    ASSERT_TRUE(QMShaderRegistry::SetShaderFactory("QMDeathShaderHLSL", &MakeHlslDeath));
    ASSERT_TRUE(QMShaderRegistry::SetShaderFactory("QMDeathShaderFFP", &MakeFfpDeath));
    ASSERT_NE(Start(), nullptr);
    QMShaderLibrary* library = QMShaderLibrary::GetGameLibrary();
    ASSERT_NE(library, nullptr);
    const auto made = [&]
    {
        s_made.clear();
        NiShaderPtr shader = library->GetShader(m_spRenderer, "QMDeathShader", 0);
        return shader != nullptr ? s_made : std::string("none");
    };
    EXPECT_EQ(made(), "QMDeathShaderHLSL");
    s_hlslDeathWorks = false;
    EXPECT_EQ(made(), "QMDeathShaderFFP"); // the HLSL class fails, the FFP one follows
    s_hlslDeathWorks = true;

    QMShaderLibrary::PreferShaderClass("QMDeathShaderFFP");
    EXPECT_EQ(made(), "QMDeathShaderFFP");
    EXPECT_EQ(made(), "QMDeathShaderFFP");
    QMShaderLibrary::PreferShaderClass("QMDeathShaderFFP"); // no later entry of that class
    EXPECT_EQ(made(), "QMDeathShaderFFP");
    QMShaderLibrary::PreferShaderClass("QMDeathShaderHLSL");
    EXPECT_EQ(made(), "QMDeathShaderHLSL");
    QMShaderLibrary::PreferShaderClass("QMSpriteShaderFFP"); // only the death entries move
    EXPECT_EQ(std::strcmp(QMShaderRegistry::GetEntries()[2].className, "QMSpriteShaderHLSL"), 0);

    QMShaderRegistry::SetShaderFactory("QMDeathShaderHLSL", nullptr);
    QMShaderRegistry::SetShaderFactory("QMDeathShaderFFP", nullptr);
}

TEST_F(GameShaderTest, TheCreationCallbackTestsTheFileNameWithLetterCase)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    const char* directories[2] = {"a", "b"};
    NiShaderLibrary* library = reinterpret_cast<NiShaderLibrary*>(0x1);
    EXPECT_FALSE(CreateShaderLibrary("QMShaderLibrary.nl9", nullptr, 2, directories, true, library));
    EXPECT_EQ(library, reinterpret_cast<NiShaderLibrary*>(0x1)); // untouched without a renderer

    EXPECT_FALSE(CreateShaderLibrary("qmshaderlibrary.nl9", m_spRenderer, 2, directories, true, library));
    EXPECT_EQ(library, nullptr);
    EXPECT_FALSE(CreateShaderLibrary("Other.nl9", m_spRenderer, 2, directories, true, library));
    // No Corvel shader library maker is installed: its file makes nothing.
    EXPECT_FALSE(CreateShaderLibrary("CorvelShaderLibrary.nl9", m_spRenderer, 2, directories, true, library));

    ASSERT_TRUE(CreateShaderLibrary("Shaders/MyQMShaderLibrary.nl9.bak", m_spRenderer, 2, directories, true,
                                    library));
    ASSERT_NE(library, nullptr);
    NiShaderLibraryPtr held = library;
    EXPECT_STREQ(library->GetName(), "QMShaders");
    EXPECT_EQ(static_cast<QMShaderLibrary*>(library)->GetRenderer(), m_spRenderer);

    NiShaderLibrary* direct = nullptr;
    EXPECT_FALSE(QMShaderLibrary::Create("shaders", m_spRenderer, 0, nullptr, direct));
    EXPECT_TRUE(QMShaderLibrary::Create("MyQMSHADERS", m_spRenderer, 0, nullptr, direct));
    NiShaderLibraryPtr heldDirect = direct;
}

TEST_F(GameShaderTest, DirectoriesLoseALeadingDotAndSeparatorAndEmptyOnesAreNotKept)
{
    const char* directories[] = {".\\Shaders", "./Data", ".hidden", "", nullptr, "plain", "..\\up"};
    NiShaderLibraryPtr library = new QMShaderLibrary(7, directories);
    auto* game = static_cast<QMShaderLibrary*>(static_cast<NiShaderLibrary*>(library));
    ASSERT_EQ(game->GetDirectoryCount(), 5);
    EXPECT_STREQ(game->GetDirectory(0), "Shaders");
    EXPECT_STREQ(game->GetDirectory(1), "Data");
    EXPECT_STREQ(game->GetDirectory(2), "hidden");
    EXPECT_STREQ(game->GetDirectory(3), "plain");
    EXPECT_STREQ(game->GetDirectory(4), ".\\up");
    EXPECT_EQ(QMShaderLibrary::GetGameLibrary(), game);
    library = nullptr;
    EXPECT_EQ(QMShaderLibrary::GetGameLibrary(), nullptr);
}

TEST_F(GameShaderTest, TheLibraryDescriptionListsNoGameShaders)
{
    NiShaderLibraryPtr library = new QMShaderLibrary(0, nullptr);
    NiShaderLibraryInfo* desc = library->GetShaderLibraryDesc();
    ASSERT_NE(desc, nullptr);
    EXPECT_STREQ(desc->GetName(), "QMShaders");
    EXPECT_STREQ(desc->GetDescription(), "Collection of shaders for use in QM.");
    EXPECT_EQ(desc->GetShaderCount(), 0u);
    EXPECT_EQ(desc->GetFirstValue(), 0u);
    EXPECT_EQ(library->GetShaderLibraryDesc(), desc);
}

int s_lightingMode = 0;
int s_pixelMajor = 0;
int s_studioCalls = 0;
bool s_studioWorks = true;
std::string s_studioName;

// Records the lighting mode the start-up chooses; reports s_pixelMajor when asked to.
class LightingModeHost final : public IShaderLibraryHost
{
public:
    explicit LightingModeHost(bool reportsAdapter) : m_reportsAdapter(reportsAdapter) {}
    std::string ShaderDirectory() override { return gameshadertest::ShaderFolder(); }
    int ReportAdapter() override { return m_reportsAdapter ? s_pixelMajor : -1; }
    void SetDefaultLightingMode(int mode) override { s_lightingMode = mode; }

private:
    bool m_reportsAdapter;
};

TEST_F(GameShaderTest, StartUpSetsTheLightingModeFromTheReportedPixelShaderVersion)
{
    for (const auto& [major, mode] : {std::pair{2, 2}, std::pair{3, 1}, std::pair{-1, 1}})
    {
        s_pixelMajor = major;
        s_lightingMode = 0;
        LightingModeHost host(true);
        ScopedService<IShaderLibraryHost> installed(&host);
        ASSERT_NE(Start(), nullptr);
        EXPECT_EQ(s_lightingMode, mode) << major;
        // Reports are swallowed.
        ASSERT_NE(NiShaderFactory::GetErrorCallback(), nullptr);
        EXPECT_EQ(NiShaderFactory::GetErrorCallback()("text", 1, true), 0u);
        Restart();
    }
}

TEST_F(GameShaderTest, AStudioLibraryThatFailsStopsTheStartUpBeforeTheGameLibrary)
{
    for (const bool works : {true, false})
    {
        s_studioWorks = works;
        s_studioCalls = 0;
        s_lightingMode = 0;
        LightingModeHost host(false);
        ScopedService<IShaderLibraryHost> installedHost(&host);
        StudioLibraryFunction studio(
            [](const char* name, NiRenderer*, int count, const char* const* directories,
               NiShaderLibrary*& library)
            {
                ++s_studioCalls;
                s_studioName = name;
                EXPECT_EQ(count, 2);
                EXPECT_STREQ(directories[1], "Data\\Shaders");
                library = nullptr;
                return s_studioWorks;
            });
        ScopedService<IStudioShaderLibraryMaker> installedStudio(&studio);
        ASSERT_NE(Start(), nullptr);
        EXPECT_EQ(s_studioCalls, 1);
        EXPECT_EQ(s_studioName, "corvelshaders");
        EXPECT_EQ(Retrieve("QMSpriteShaderMob") != nullptr, works);
        EXPECT_EQ(s_lightingMode, works ? 1 : 0);
        Restart();
    }
}

TEST_F(GameShaderTest, TheRunParserStepParsesNothing)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    EXPECT_TRUE(LoadAndRegisterShaderLibrary());
    ASSERT_NE(NiShaderFactory::GetRunParserCallback(), nullptr);
    EXPECT_EQ(NiShaderFactory::GetRunParserCallback()("Data\\Shaders", m_spRenderer, "x", true), 0u);
}
} // namespace
