// The cache budgets computed from the user's cache size reach the mobile texture cache.
#include "app/shell/AppCacheSettings.h"

#include "app/settings/SettingsServices.h"
#include "render/components/MobAnimTexture.h"

namespace
{
class AppCacheSettings final : public ISettingsCaches
{
public:
    void SetCacheBudgets(uint32_t /*assetCacheBytes*/, uint32_t textureCacheBytes) override
    {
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
    if (ServiceSlot<ISettingsCaches>::GetInstalled() == &s_cacheSettings)
        ServiceSlot<ISettingsCaches>::Install(nullptr);
}
