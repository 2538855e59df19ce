// The precache job's work.
#include "files/assets/AssetPrecacheRequest.h"

#include "files/assets/AssetManager.h"

int AssetPrecacheRequest::OnComplete()
{
    if (AssetManager* manager = GetAssetManager())
        manager->PrecacheListedAssets();
    return JobRequest::OnComplete();
}
