// What the UI art texture tests share: a publisher that keeps the UI's runtime textures by name
// and notes every call, and an art world of textures in a mounted archive with object
// definitions placed in the asset cache, over the engine that loads sprite textures.
#pragma once

#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "game_ui/scenes/ManagedTextures.h"
#include "game_ui/scenes/UITextureRequests.h"
#include "game_ui/scenes/UiTexturePublisher.h"
#include "tests/support/world/ArtArchive.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "world/definitions/QMObjectDefinition.h"
#include "world/definitions/QMShaderFilename.h"

#include "engine/core/NiTexture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace UITextureTest
{
class RecordingPublisher final : public qm_scenes::IUiTexturePublisher
{
public:
    void AddTexture(const std::string& name, NiTexture* texture) override
    {
        calls.push_back("add " + name);
        textures[name] = texture;
    }
    void SetTexture(const std::string& name, NiTexture* texture) override
    {
        calls.push_back("set " + name);
        textures[name] = texture;
    }
    void RemoveTexture(const std::string& name) override
    {
        calls.push_back("remove " + name);
        textures.erase(name);
    }
    bool Has(const std::string& name) const { return textures.count(name) != 0; }
    // The engine texture under the name; null when none is (or a null one is).
    NiTexture* Texture(const std::string& name) const
    {
        const auto found = textures.find(name);
        return found != textures.end() ? static_cast<NiTexture*>(found->second) : nullptr;
    }

    std::vector<std::string> calls;
    std::map<std::string, NiPointer<NiTexture>> textures;
};

// Sprite textures and gump art in an archive, definitions in the asset cache.
class ArtWorld
{
public:
    ArtWorld& Texture(const std::string& path, uint32_t width, uint32_t height)
    {
        m_archive.AddTexture(path, width, height);
        return *this;
    }
    ArtWorld& File(const std::string& path, const std::string& text)
    {
        m_archive.AddText(path, text);
        return *this;
    }
    bool Mount() { return m_archive.Mount(); }

    // An item definition drawn from the texture with its rectangle in block A.
    std::shared_ptr<QMObjectDefinition> Item(uint32_t id, const std::string& texture, uint32_t left,
                                             uint32_t top, uint32_t right, uint32_t bottom)
    {
        auto definition = std::make_shared<QMObjectDefinition>();
        definition->SetArtId(id);
        definition->SetBlockA({left, top, right, bottom, 0, 0});
        definition->SetShader0(MakeQMShaderFilename(texture));
        Place(id, definition);
        return definition;
    }
    void Place(uint32_t id, const std::shared_ptr<QMObjectDefinition>& definition)
    {
        GetAssetManager()->GetCache().Insert(AssetKey::Make(id, kResourceStaticDataResource), definition);
    }

private:
    qm::test::SpriteArtEngine m_engine;
    qm::test::ArtArchive m_archive;
};

// Fresh caches and list, and the recording publisher in the slot, around each test.
class UITextureFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm_scenes::ClearUITextureCaches();
        qm_scenes::ClearManagedTextures();
        publisher.calls.clear();
    }
    void TearDown() override
    {
        qm_scenes::ClearUITextureCaches();
        qm_scenes::ClearManagedTextures();
        // Engine objects, let go before a derived fixture's engine stops.
        qm_scenes::ReleasePortraitTexture();
        publisher.textures.clear();
    }

    RecordingPublisher publisher;
    ScopedService<qm_scenes::IUiTexturePublisher> installed{&publisher};
};
} // namespace UITextureTest
