// The application's side of the cache budgets: the mobile texture cache takes its share.
#pragma once

void InstallAppCacheSettings();
void RemoveAppCacheSettings();
