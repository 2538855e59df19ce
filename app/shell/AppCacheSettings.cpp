// The cache budgets computed from the user's cache size reach the asset manager's cache and the
// mobile texture cache.
#include "app/shell/AppCacheSettings.h"

#include "app/settings/SettingsServices.h"
#include "files/assets/AssetManager.h"
#include "render/components/MobAnimTexture.h"

namespace
{
class AppCacheSettings final : public ISettingsCaches
{
public:
    // Without an asset manager there is no cache to hold the budget; the next application of the
    // cache size (entering the login screen) sets it.
    void SetCacheBudgets(uint32_t assetCacheBytes, uint32_t textureCacheBytes) override
    {
        if (AssetManager* assets = GetAssetManager())
            assets->GetCache().SetByteBudget(assetCacheBytes);
        MobAnimTextureCache::SetBudgetBytes(textureCacheBytes);
    }
};

AppCacheSettings s_cacheSettings;
} // namespace

void InstallAppCacheSettings()
{
    ServiceSlot<ISettingsCaches>::Install(&s_cacheSettings);
}

void RemoveAppCacheSettings()
{
    ServiceSlot<ISettingsCaches>::Remove(&s_cacheSettings);
}
