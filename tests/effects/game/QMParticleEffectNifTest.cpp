// The NIF particle effect over small scenes written into a working folder: its clock, looping and
// update limit, its place in the effect layer, hiding by the roof cut-off, the scene cache that
// reads each file once, the names refused before a path is made, and which instance a particle
// definition makes.
#include "GameEffectsTestKit.h"

#include "effects/framework/EffectsGlobals.h"
#include "effects/game/EffectNifCache.h"
#include "effects/game/QMParticleEffectNif.h"
#include "engine/animation/NiAnimationLibrary.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiFile.h"
#include "engine/core/NiInit.h"
#include "engine/core/NiNode.h"
#include "engine/particles/NiParticleLibrary.h"
#include "render/world/QMRoofCutoff.h"
#include "render/world/QMSceneGraph.h"
#include "render/world/QMSceneUpkeep.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/EffectSceneWriter.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace particlenif
{
constexpr const char* kScene = "spark.nif";
constexpr int32_t kEffectLayer = 7;

std::vector<std::string> g_opened;

NiFile* RecordingCreate(const char* path, NiFile::OpenMode mode, uint32_t bufferSize, bool flag)
{
    g_opened.emplace_back(path);
    return NiFile::DefaultFileCreate(path, mode, bufferSize, flag);
}

class QMParticleEffectNifTest : public effectkit::GameEffectsTest
{
protected:
    void SetUp() override
    {
        GameEffectsTest::SetUp();
        NiAnimationLibrary::StaticSetup();
        NiParticleLibrary::StaticSetup();
        NiInit(nullptr);
        const std::vector<uint8_t> bytes = WriteEffectScene(EffectSceneRecipe());
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(m_folder.Folder().WriteFile(std::string("Data/Effects/") + kScene, bytes));
        QMSceneGraph::CreateLayers();
        g_opened.clear();
        NiFile::SetFileCreateFunc(&RecordingCreate);
    }
    void TearDown() override
    {
        NiFile::SetFileCreateFunc(nullptr);
        GameEffectsTest::TearDown();
        ClearEffectNifCache();
        QMSceneGraph::DestroyLayers();
        NiShutdown();
    }

    static QMParticleEffectDefinition Definition(float duration, bool loop, const char* name = kScene,
                                                 uint32_t mode = 0)
    {
        QMParticleEffectDefinition definition(name);
        definition.SetValues(0.5f, 0.25f, 0.0f, -2.0f, 0, duration, loop, mode, false);
        return definition;
    }
    // A started effect of the scene.
    std::unique_ptr<QMParticleEffectNif> Started(float duration, bool loop)
    {
        auto effect = std::make_unique<QMParticleEffectNif>();
        EXPECT_TRUE(effect->Initialize(Definition(duration, loop)));
        effect->Start();
        return effect;
    }

    ScopedWorkingFolder m_folder;
};

TEST_F(QMParticleEffectNifTest, InitialisationPutsACopyOfTheSceneInTheEffectLayerAndShutdownTakesItOut)
{
    QMParticleEffectNif effect;
    const size_t listeners = QMSceneGraph::GetFrameListenerCount();
    ASSERT_TRUE(effect.Initialize(Definition(1.0f, false)));
    NiAVObject* const node = effect.GetNode();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetParent(), QMSceneGraph::GetLayer(kEffectLayer));
    EXPECT_FLOAT_EQ(node->GetScale(), 2.0f);
    EXPECT_EQ(QMSceneGraph::GetFrameListenerCount(), listeners + 1);
    EXPECT_EQ(effect.GetType(), 0);
    // Positions carry the definition's offset: x as given, y into the screen.
    effect.SetPosition(NiPoint3(10.0f, 0.0f, -20.0f));
    EXPECT_EQ(node->GetTranslate(), NiPoint3(10.5f, 0.0f, -20.25f));
    EXPECT_EQ(effect.GetPosition(), NiPoint3(10.0f, 0.0f, -20.0f));

    EXPECT_TRUE(effect.Shutdown());
    EXPECT_EQ(effect.GetNode(), nullptr);
    EXPECT_EQ(QMSceneGraph::GetLayer(kEffectLayer)->GetChildCount(), 0u);
    EXPECT_EQ(QMSceneGraph::GetFrameListenerCount(), listeners);
    // Played again without its scene, the update reports the loss.
    effect.Start();
    EXPECT_FALSE(effect.Update(0.1f));
    EXPECT_EQ(effect.GetPosition(), NiPoint3(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(effect.IsHidden());
}

TEST_F(QMParticleEffectNifTest, TheClockStopsAtTheDurationLoopsOrRunsOnByTheDefinition)
{
    // Not looping, duration 0: stopped by the first update.
    auto instant = Started(0.0f, false);
    EXPECT_TRUE(instant->Update(0.016f));
    EXPECT_TRUE(instant->IsFinished());

    auto looped = Started(2.0f, true);
    looped->Update(3.5f);
    EXPECT_FLOAT_EQ(looped->GetSceneTime(), 1.5f);
    EXPECT_FALSE(looped->IsFinished());

    auto endless = Started(0.0f, true);
    for (int step = 0; step < 4; ++step)
        endless->Update(2.5f);
    EXPECT_FLOAT_EQ(endless->GetSceneTime(), 10.0f);
    EXPECT_FALSE(endless->IsFinished());
    endless->Stop();
    EXPECT_TRUE(endless->IsFinished());

    auto timed = Started(1.0f, false);
    timed->Update(0.5f);
    EXPECT_FALSE(timed->IsFinished());
    timed->Update(0.5f);
    EXPECT_TRUE(timed->IsFinished());
}

TEST_F(QMParticleEffectNifTest, AnUpdateLimitFinishesTheEffectWhateverItsDuration)
{
    auto limited = Started(0.0f, true);
    limited->SetUpdateLimit(1);
    EXPECT_FALSE(limited->IsFinished());
    limited->Update(0.016f);
    EXPECT_TRUE(limited->IsFinished());

    // Never started: not finished, even when stopped or out of updates.
    QMParticleEffectNif idle;
    ASSERT_TRUE(idle.Initialize(Definition(0.0f, false)));
    idle.Stop();
    idle.SetUpdateLimit(0);
    EXPECT_FALSE(idle.IsFinished());
    // Not playing: the update does nothing.
    EXPECT_TRUE(idle.Update(1.0f));
    EXPECT_FLOAT_EQ(idle.GetElapsed(), 0.0f);
}

TEST_F(QMParticleEffectNifTest, UnderTheRoofTheEffectHidesAndKeepsItsTimeWithoutUpdatingItsScene)
{
    auto effect = Started(2.0f, true);
    effect->Update(0.5f);
    EXPECT_FLOAT_EQ(effect->GetSceneTime(), 0.5f);
    // At the cut-off height the cell is hidden.
    effect->SetCellPosition({40, 50, QMSceneGraph::kNoRoofCutoff});
    EXPECT_TRUE(effect->IsHidden());
    EXPECT_TRUE(effect->GetNode()->GetAppCulled());
    effect->Update(0.75f);
    EXPECT_FLOAT_EQ(effect->GetElapsed(), 1.25f);
    EXPECT_FLOAT_EQ(effect->GetSceneTime(), 0.5f);
    effect->SetCellPosition({40, 50, 10});
    EXPECT_FALSE(effect->IsHidden());
    effect->Update(1.0f);
    EXPECT_FLOAT_EQ(effect->GetSceneTime(), 0.25f);
    // The frame's culling pass reaches it through the listener list.
    effect->SetCellPosition({40, 50, 10});
    effect->SetHidden(true);
    QMSceneGraph::CallFrameListeners();
    EXPECT_FALSE(effect->IsHidden());
}

TEST_F(QMParticleEffectNifTest, TwoEffectsOfOneFileReadItOnceAndGetTheirOwnCopies)
{
    auto first = Started(1.0f, false);
    auto second = Started(1.0f, false);
    EXPECT_EQ(g_opened.size(), 1u);
    EXPECT_NE(first->GetNode(), second->GetNode());
    EXPECT_EQ(GetEffectNifCacheSize(), 1u);
    first->SetPosition(NiPoint3(1.0f, 0.0f, 0.0f));
    EXPECT_NE(first->GetNode()->GetTranslate(), second->GetNode()->GetTranslate());
    // A file that is not there is tried on every use and never kept.
    EXPECT_EQ(LoadEffectNif("absent.nif"), nullptr);
    EXPECT_EQ(LoadEffectNif("absent.nif"), nullptr);
    EXPECT_EQ(g_opened.size(), 3u);
    EXPECT_EQ(GetEffectNifCacheSize(), 1u);
}

TEST_F(QMParticleEffectNifTest, NamesThatLeaveTheEffectsFolderAreRefusedBeforeAnyFileIsOpened)
{
    for (const char* name :
         {"../spark.nif", "sub/../../spark.nif", "/spark.nif", "\\spark.nif", "C:spark.nif", ""})
    {
        EXPECT_FALSE(IsSafeEffectFileName(name)) << name;
        EXPECT_EQ(LoadEffectNif(name), nullptr) << name;
        QMParticleEffectNif effect;
        EXPECT_FALSE(effect.Initialize(Definition(1.0f, false, name))) << name;
    }
    EXPECT_TRUE(g_opened.empty());
    EXPECT_TRUE(IsSafeEffectFileName("sub/spark.nif"));
    EXPECT_TRUE(IsSafeEffectFileName(kScene));
}

TEST_F(QMParticleEffectNifTest, ModeOneOrAMissingSceneMakesNoEffect)
{
    QMParticleEffectNif modeOne;
    EXPECT_FALSE(modeOne.Initialize(Definition(1.0f, false, kScene, 1)));
    EXPECT_EQ(modeOne.GetNode(), nullptr);
    EXPECT_TRUE(g_opened.empty());
    QMParticleEffectNif missing;
    EXPECT_FALSE(missing.Initialize(Definition(1.0f, false, "absent.nif")));
    EXPECT_EQ(missing.GetNode(), nullptr);

    // Through the definition: a failed initialisation registers nothing.
    const QMParticleEffectDefinition absent = Definition(1.0f, false, "absent.nif");
    QMParticleEffectDefinition copy = absent;
    std::shared_ptr<IQMEffect> effect;
    EXPECT_FALSE(CreateAndRegisterEffect(copy, nullptr, effect));
    EXPECT_EQ(GetActiveEffectCount(), 0u);
}

TEST_F(QMParticleEffectNifTest, TheParticleDefinitionMakesASceneEffectUnlessItNamesAScript)
{
    const struct
    {
        const char* name;
        bool useObjectHue;
        uint32_t hue;
        bool withObject;
        bool makesScene;
    } cases[] = {
        {kScene, true, 0, true, true},
        {kScene, true, 0x21, false, true},
        {kScene, false, 0x21, true, true},
        // A script anywhere in the name: no scripted effect is made, and no file is read.
        {"spark.ems.nif", false, 0, false, false},
        {"fire.ems", false, 0, false, false},
    };
    for (const auto& c : cases)
    {
        QMParticleEffectDefinition definition(c.name);
        definition.SetValues(0, 0, 0, 1.0f, 0, 1.0f, false, 0, c.useObjectHue);
        QMObject object;
        object.SetHue(c.hue);
        std::shared_ptr<IQMEffect> effect;
        g_opened.clear();
        const bool ok = definition.CreateInstance(c.withObject ? &object : nullptr, effect);
        EXPECT_EQ(ok, c.makesScene) << c.name;
        EXPECT_EQ(std::dynamic_pointer_cast<QMParticleEffectNif>(effect) != nullptr, c.makesScene) << c.name;
        if (!c.makesScene)
        {
            EXPECT_TRUE(g_opened.empty()) << c.name;
        }
    }
}

// Effects enter and leave the effect layer on the main thread while a worker walks the layer's
// children under its shared lock, as the draw and the build jobs do.
TEST_F(QMParticleEffectNifTest, EffectsComeAndGoWhileAWorkerThreadWalksTheEffectLayer)
{
    const NiPointer<NiNode> layer = QMSceneGraph::GetLayer(kEffectLayer);
    ASSERT_NE(layer, nullptr);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> walks{0};
    std::thread worker(
        [&]
        {
            while (!stop.load())
            {
                const QMSceneGraph::LayerLock lock(kEffectLayer, false);
                uint32_t present = 0;
                for (uint32_t index = 0; index < layer->GetArrayCount(); ++index)
                    present += layer->GetAt(index) != nullptr ? 1u : 0u;
                EXPECT_EQ(present, layer->GetChildCount());
                walks.fetch_add(1);
            }
        });
    std::vector<std::shared_ptr<IQMEffect>> playing;
    for (int round = 0; round < 200; ++round)
    {
        QMParticleEffectDefinition definition = Definition(0.05f, false);
        std::shared_ptr<IQMEffect> effect;
        ASSERT_TRUE(CreateAndRegisterEffect(definition, nullptr, effect));
        effect->Start();
        UpdateActiveEffects(0.02f);
    }
    while (GetActiveEffectCount() != 0)
        UpdateActiveEffects(0.02f);
    while (walks.load() == 0)
        std::this_thread::yield();
    stop.store(true);
    worker.join();
    EXPECT_EQ(layer->GetChildCount(), 0u);
    EXPECT_EQ(g_opened.size(), 1u);
}
} // namespace particlenif
