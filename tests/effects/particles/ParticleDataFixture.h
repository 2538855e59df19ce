// A particle manager over a working folder: scripts in a package archive (the only place the
// manager reads them), their textures and meshes as loose files of "Data/Effects" (read by the
// engine), and the framework's folders pointing there.
#pragma once

#include "effects/framework/EffectsGlobals.h"
#include "effects/particles/Emitter.h"
#include "effects/particles/EmitterEffect.h"
#include "effects/particles/EmitterGroup.h"
#include "effects/particles/ParticleSystemManager.h"
#include "engine/core/NiInit.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/EffectSceneWriter.h"
#include "tools/datalib/ProceduralArt.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace particledata
{
class ParticleDataTest : public ::testing::Test
{
protected:
    ParticleDataTest()
    {
        NiInit(nullptr);
        m_manager = new ParticleSystemManager;
        m_manager->Initialize();
        SetEffectsTextureFolder("Data/Effects");
        SetEffectsModelFolder("Data/Effects");
        EXPECT_TRUE(m_working.Folder().WriteFile("Data/Effects/glow.tga", WriteTga32(MakeGlowArt(8))));
        EXPECT_TRUE(
            m_working.Folder().WriteFile("Data/Effects/chip.nif", WriteEffectMesh(1.0f, 0xFF808080u)));
    }
    ~ParticleDataTest() override
    {
        m_manager = nullptr;
        SetEffectsTextureFolder(nullptr);
        SetEffectsModelFolder(nullptr);
        FileSystem::UnmountAllArchives();
    }

    // The scripts, by their names under "Data/Effects/", in one mounted archive.
    void Scripts(const std::vector<std::pair<std::string, std::string>>& scripts)
    {
        QmpWriter writer;
        for (const auto& [name, text] : scripts)
        {
            writer.Add("Data/Effects/" + name, std::vector<uint8_t>(text.begin(), text.end()), 0);
        }
        ASSERT_TRUE(writer.WriteFile(m_working.Folder() / "effects.qmp"));
        ASSERT_TRUE(FileSystem::MountArchive("effects.qmp"));
    }

    // A node of the loaded script, started with the emit time and flag; null when it failed.
    EmitterEffectPtr Run(const std::string& name, float seconds = 0.0f, bool flag = false)
    {
        std::string message;
        if (!m_manager->LoadScript("Data/Effects/" + name, message))
        {
            ADD_FAILURE() << message;
            return nullptr;
        }
        int32_t notFound = 0;
        EmitterEffectPtr effect = m_manager->CreateEmitterEffect(name.substr(0, name.find('.')), notFound);
        if (effect == nullptr || !effect->Start(seconds, flag))
        {
            ADD_FAILURE() << "not started: " << name;
            return nullptr;
        }
        return effect;
    }

    static Emitter* EmitterOf(const EmitterEffect& effect)
    {
        return effect.GetEmitterGroup()->GetEmitter(effect.GetItemIndex());
    }

    ScopedWorkingFolder m_working;
    ParticleSystemManagerPtr m_manager;
};
} // namespace particledata
