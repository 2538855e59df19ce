// The settings record itself and the cache budgets.
#include "app/settings/UserSettings.h"

#include "app/settings/SettingsServices.h"

#include <algorithm>

UserSettings& GetUserSettings()
{
    static UserSettings settings;
    return settings;
}

GraphicsSettings& GetGraphicsSettings()
{
    return GetUserSettings().graphics;
}

uint32_t ClampCacheSize(uint32_t megabytes)
{
    return std::clamp(megabytes, kMinCacheSize, kMaxCacheSize);
}

CacheBudgets ComputeCacheBudgets(uint32_t cacheSize)
{
    const uint32_t megabytes = ClampCacheSize(cacheSize);
    CacheBudgets budgets;
    const float assetBytes = static_cast<float>(megabytes * 1048576u) * 0.9f;
    budgets.assetCacheBytes = static_cast<uint32_t>(assetBytes);
    const float textureMegabytes = static_cast<float>(megabytes) * 0.1f;
    budgets.textureCacheBytes = static_cast<uint32_t>(textureMegabytes) * 1048576u;
    return budgets;
}

void ApplyCacheSize()
{
    GraphicsSettings& graphics = GetGraphicsSettings();
    graphics.cacheSize = ClampCacheSize(graphics.cacheSize);
    const CacheBudgets budgets = ComputeCacheBudgets(graphics.cacheSize);
    GetService<ISettingsCaches>().SetCacheBudgets(budgets.assetCacheBytes, budgets.textureCacheBytes);
}
