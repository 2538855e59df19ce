// The paperdoll texture cache: world textures by object id, the character-creation picture, the
// paperdoll frame sets and the art-style flag, with the views the layers below reach them by.
#include "game_ui/scenes/PaperdollTextures.h"

#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/assets/AssetRequest.h"
#include "game/handlers/PaperdollTextureSource.h"
#include "game_ui/minimodels/MiniModelServices.h"
#include "game_ui/scenes/LWPaperdollTexture.h"
#include "game_ui/scenes/LegacyPaperdollTexture.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMMobFrameSet.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectServices.h"

#include <map>

namespace PaperdollTextures
{
namespace
{

struct PaperdollCacheState
{
    std::map<uint64_t, std::shared_ptr<PaperdollTexture>> cache;
    std::shared_ptr<LWPaperdollTexture> creation;
    std::shared_ptr<QMMobFrameSet> frameSets[2];
    uint8_t artStyle = 0;
};

PaperdollCacheState& PaperdollCache()
{
    static PaperdollCacheState module;
    return module;
}

std::shared_ptr<QMMobFrameSet> RequestPaperdollFrameSet(uint32_t id)
{
    AssetManager* const assets = GetAssetManager();
    if (assets == nullptr)
        return nullptr;
    auto request = std::make_shared<ResourceRequest>();
    request->AddKey(AssetKey::Make(id, kResourcePaperdollFrameSet));
    assets->FulfillRequests(request);
    const std::vector<AssetRequestResult>& results = request->GetResults();
    if (results.empty() || results.front().status == 1)
        return nullptr;
    auto frameSet = std::dynamic_pointer_cast<QMMobFrameSet>(results.front().asset);
    return frameSet != nullptr && frameSet->HasFrameTable() ? frameSet : nullptr;
}

// ITextureCache's and IMiniModelPaperdolls' creation getters share a name with different
// results: one object answers each slot.
class PaperdollCharacterSystemView final : public ITextureCache
{
public:
    std::shared_ptr<IPaperdollPicture> GetCharacterCreationTexture() override
    {
        return PaperdollTextures::GetCharacterCreationTexture();
    }
    void ReleaseCharacterCreationTextureIfUnused() override
    {
        PaperdollTextures::ReleaseCharacterCreationTextureIfUnused();
    }
};

class PaperdollMiniModelView final : public qm_minimodels::IMiniModelPaperdolls
{
public:
    std::shared_ptr<qm_minimodels::IPaperdollTexture> GetTexture(uint64_t characterId) override
    {
        return PaperdollTextures::GetTexture(characterId);
    }
    void ReleaseTexture(uint64_t characterId) override { ReleaseTextureIfUnused(characterId); }
    std::shared_ptr<qm_minimodels::IPaperdollTexture> GetCharacterCreationTexture() override
    {
        return PaperdollTextures::GetCharacterCreationTexture();
    }
    void ReleaseUnusedCharacterCreationTexture() override { ReleaseCharacterCreationTextureIfUnused(); }
};

PaperdollCharacterSystemView g_paperdollCharacterSystemView;
PaperdollMiniModelView g_paperdollMiniModelView;
} // namespace

std::shared_ptr<PaperdollTexture> GetTexture(uint64_t objectId)
{
    std::shared_ptr<PaperdollTexture>& slot = PaperdollCache().cache[objectId];
    if (slot == nullptr)
    {
        if (PaperdollCache().artStyle != 0)
            slot = std::make_shared<LegacyPaperdollTexture>(objectId);
        else
            slot = std::make_shared<HVPaperdollTexture>(objectId);
        slot->Create();
    }
    return slot;
}

std::shared_ptr<PaperdollTexture> FindTexture(uint64_t objectId)
{
    const auto found = PaperdollCache().cache.find(objectId);
    return found != PaperdollCache().cache.end() ? found->second : nullptr;
}

std::shared_ptr<LWPaperdollTexture> GetCharacterCreationTexture()
{
    std::shared_ptr<LWPaperdollTexture>& creation = PaperdollCache().creation;
    if (creation == nullptr)
    {
        creation = std::make_shared<LWPaperdollTexture>();
        creation->Create();
    }
    return creation;
}

void ReleaseTextureIfUnused(uint64_t objectId)
{
    const auto found = PaperdollCache().cache.find(objectId);
    if (found != PaperdollCache().cache.end() && found->second.use_count() == 1)
        PaperdollCache().cache.erase(found);
}

void ReleaseCharacterCreationTextureIfUnused()
{
    if (PaperdollCache().creation != nullptr && PaperdollCache().creation.use_count() == 1)
        PaperdollCache().creation.reset();
}

void Clear()
{
    PaperdollCache().cache.clear();
    PaperdollCache().creation.reset();
    PaperdollCache().frameSets[0].reset();
    PaperdollCache().frameSets[1].reset();
}

bool CanHavePaperdoll(uint64_t objectId)
{
    const std::shared_ptr<IQMObject> object = FindWorldObject(objectId);
    const std::shared_ptr<const IQMObjectDefinition> definition =
        object != nullptr ? FindObjectDefinition(object->GetType()) : nullptr;
    return definition != nullptr && definition->HasProperty(kFrameSetChoiceProperty);
}

bool LoadFrameSets()
{
    std::shared_ptr<QMMobFrameSet>* const sets = PaperdollCache().frameSets;
    if (sets[0] != nullptr && sets[1] != nullptr)
        return true;
    if (sets[0] == nullptr)
        sets[0] = RequestPaperdollFrameSet(kPaperdollFrameSet0);
    if (sets[1] == nullptr)
        sets[1] = RequestPaperdollFrameSet(kPaperdollFrameSet1);
    return sets[0] != nullptr && sets[1] != nullptr;
}

std::shared_ptr<QMMobFrameSet> GetPaperdollFrameSet(uint32_t assetId)
{
    if (assetId == kPaperdollFrameSet0)
        return PaperdollCache().frameSets[0];
    if (assetId == kPaperdollFrameSet1)
        return PaperdollCache().frameSets[1];
    return nullptr;
}

void SetFrameSets(std::shared_ptr<QMMobFrameSet> set64, std::shared_ptr<QMMobFrameSet> set65)
{
    PaperdollCache().frameSets[0] = std::move(set64);
    PaperdollCache().frameSets[1] = std::move(set65);
}

void SetArtStyleFlag(uint8_t flag)
{
    PaperdollCache().artStyle = flag;
}

uint8_t GetArtStyleFlag()
{
    return PaperdollCache().artStyle;
}

void InstallPaperdollTextures()
{
    ServiceSlot<ITextureCache>::Install(&g_paperdollCharacterSystemView);
    ServiceSlot<qm_minimodels::IMiniModelPaperdolls>::Install(&g_paperdollMiniModelView);
}

void RemovePaperdollTextures()
{
    ServiceSlot<ITextureCache>::Remove(&g_paperdollCharacterSystemView);
    ServiceSlot<qm_minimodels::IMiniModelPaperdolls>::Remove(&g_paperdollMiniModelView);
    Clear();
}
} // namespace PaperdollTextures
