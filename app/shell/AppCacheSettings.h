// The application's side of the cache budgets: the asset cache and the mobile texture cache each
// take their share.
#pragma once

void InstallAppCacheSettings();
void RemoveAppCacheSettings();
