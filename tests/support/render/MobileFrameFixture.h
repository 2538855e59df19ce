// The demonstration world's frame with mobiles: their sequence and frame tables read as the
// client's start-up registers them, and a mobile texture cache of 4 MiB.
#pragma once

#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "render/components/MobAnimTexture.h"
#include "render/components/MobAnimTriShape.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "tests/support/render/WorldFrameFixture.h"
#include "world/definitions/QMAnimationFrameSetFactory.h"
#include "world/definitions/QMAnimationSequenceBinaryFactory.h"

#include <memory>

namespace qm::test
{
class MobileFrameFixture : public WorldFrameFixture
{
protected:
    explicit MobileFrameFixture(bool shadows = false) : m_shadows(shadows) {}

    void SetUp() override
    {
        WorldFrameFixture::SetUp();
        GetAssetManager()->GetRegistry().Register(kResourceAnimationSequence,
                                                  std::make_shared<QMAnimationSequenceBinaryFactory>());
        GetAssetManager()->GetRegistry().Register(kResourceAnimationFrameSet,
                                                  std::make_shared<QMAnimationFrameSetFactory>());
        MobAnimTextureCache::SetBudgetBytes(4u << 20);
        MobAnimTextureCache::Create();
        SetMobileShadowsOn(m_shadows);
    }
    void TearDown() override
    {
        // The cache's textures are engine objects: they go before the engine shuts down.
        MobAnimTextureCache::Destroy();
        MobAnimTextureCache::SetBudgetBytes(0);
        SetMobileShadowsOn(false);
        WorldFrameFixture::TearDown();
    }

private:
    const bool m_shadows;
};
} // namespace qm::test
