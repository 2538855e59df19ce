// The job that precaches the assets listed in "Data/PreCacheList.dat" once, on a job thread,
// after the login state is entered.
#pragma once

#include "core/threads/JobRequest.h"

class AssetPrecacheRequest final : public JobRequest
{
public:
    static constexpr int32_t kJobType = 14;
    static constexpr int32_t kPriority = 0x7FFF;

    AssetPrecacheRequest() : JobRequest(kJobType, kPriority, JobRequest::kGeneral) {}
    int OnComplete() override;
};
