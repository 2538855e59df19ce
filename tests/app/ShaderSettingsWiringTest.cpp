// The shell's side of the game's shader library: the settings' death shader choice reorders the
// registry's death shader entries, and the effects' own classes fill those entries.
#include "app/settings/SettingsServices.h"
#include "app/shell/ProcessServices.h"
#include "core/static/ServiceSlot.h"
#include "render/gameshaders/QMGameShaderServices.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/gameshaders/QMShaderRegistry.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "tests/engine/dx9/DX9RendererTestScope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The class of the first "QMDeathShader" entry, which the library tries first.
std::string FirstDeathClass()
{
    const QMShaderRegistryEntry* entries = QMShaderRegistry::GetEntries();
    for (size_t i = 0; i < QMShaderRegistry::kEntryCount; ++i)
    {
        if (std::strcmp(entries[i].name, "QMDeathShader") == 0)
        {
            return entries[i].className;
        }
    }
    return {};
}

TEST(ShaderSettingsWiringTest, TheHardwareDeathSettingPrefersTheDeathShaderClass)
{
    InstallProcessServices();
    EXPECT_EQ(FirstDeathClass(), "QMDeathShaderHLSL");
    GetService<ISettingsShaders>().SelectDeathShader(false);
    EXPECT_EQ(FirstDeathClass(), "QMDeathShaderFFP");
    GetService<ISettingsShaders>().SelectDeathShader(true);
    EXPECT_EQ(FirstDeathClass(), "QMDeathShaderHLSL");

    // The effects' classes and the application's start-up services are installed.
    const QMShaderRegistryEntry* entries = QMShaderRegistry::GetEntries();
    for (size_t i = 0; i < QMShaderRegistry::kEntryCount; ++i)
    {
        const std::string name = entries[i].name;
        if (name == "QMDeathShader" || name == "QMFadeShader")
        {
            EXPECT_NE(entries[i].shaderFactory, nullptr) << entries[i].className;
        }
    }
    IShaderLibraryHost* const host = ServiceSlot<IShaderLibraryHost>::GetInstalled();
    ASSERT_NE(host, nullptr);
    // The game's choice of lighting mode reaches the Corvel lighting shader's default.
    host->SetDefaultLightingMode(2);
    EXPECT_EQ(CorvelShaderLibrary::GetLightingModeDefault(), 2);
    host->SetDefaultLightingMode(1);
    EXPECT_EQ(CorvelShaderLibrary::GetLightingModeDefault(), 1);
    // Without an application the water's clock stands at 0.
    ASSERT_NE(ServiceSlot<IGameShaderSources>::GetInstalled(), nullptr);
    EXPECT_EQ(GetGameShaderRunningTime(), 0.0f);

    RemoveProcessServices();
    QMShaderRegistry::RestoreOrder();
    EXPECT_EQ(ServiceSlot<IShaderLibraryHost>::GetInstalled(), nullptr);
    EXPECT_EQ(ServiceSlot<IGameShaderSources>::GetInstalled(), nullptr);
    for (size_t i = 0; i < QMShaderRegistry::kEntryCount; ++i)
    {
        if (std::strcmp(entries[i].name, "QMFadeShader") == 0)
        {
            EXPECT_EQ(entries[i].shaderFactory, nullptr);
        }
    }
}
} // namespace

namespace shader_settings_studio_test
{
class StudioLibraryWiringTest : public dx9test::DX9RendererTest
{
};

TEST_F(StudioLibraryWiringTest, TheGameStartUpMakesTheStudioLibraryForItsName)
{
    ASSERT_NE(CreateRenderer(), nullptr);
    InstallProcessServices();
    IStudioShaderLibraryMaker* const maker = ServiceSlot<IStudioShaderLibraryMaker>::GetInstalled();
    ASSERT_NE(maker, nullptr);
    const auto make = [maker](const char* name, NiRenderer* renderer, int count,
                              const char* const* directories, NiShaderLibrary*& library)
    { return maker->CreateStudioLibrary(name, renderer, count, directories, library); };
    const char* const directories[2] = {"shaders", "Data\\Shaders"};
    NiShaderLibrary* library = nullptr;
    EXPECT_FALSE(make("qmshaders", m_spRenderer, 2, directories, library));
    EXPECT_EQ(library, nullptr);
    EXPECT_FALSE(make("corvelshaders", nullptr, 2, directories, library));
    ASSERT_TRUE(make("corvelshaders", m_spRenderer, 2, directories, library));
    const NiShaderLibraryPtr held = library;
    EXPECT_NE(dynamic_cast<CorvelShaderLibrary*>(library), nullptr);
    RemoveProcessServices();
    EXPECT_EQ(ServiceSlot<IStudioShaderLibraryMaker>::GetInstalled(), nullptr);
}
} // namespace shader_settings_studio_test
