// The answers the shadow services give before the scene library installs its own.
#include "engine/core/NiShadowServices.h"

#include "engine/core/NiFixedString.h"

namespace
{
class NoShadowServices final : public NiShadowServices
{
public:
    bool HasShadowManager() const override { return false; }
    bool AddShadowGenerator(NiShadowGenerator*) override { return false; }
    void RemoveShadowGenerator(NiShadowGenerator*) override {}
    bool ActivateShadowGenerator(NiShadowGenerator*) override { return false; }
    bool DeactivateShadowGenerator(NiShadowGenerator*) override { return false; }
    void RemoveFromFreePool(NiShadowMap*, NiTListIterator) override {}
    void ReturnToFreePool(NiShadowMap*) override {}
    NiShadowTechnique* FindActiveShadowTechnique(const NiFixedString&) override { return nullptr; }
    void MarkRenderNeeded(NiShadowMap*) override {}
    bool IsRenderNeeded(const NiShadowMap*) const override { return false; }
    void SetClickGenerator(NiShadowMap*, NiShadowGenerator*) override {}
    const NiFixedString& GetTechniqueName(const NiShadowTechnique*) const override
    {
        // Never destroyed: a light may be released after the string table is gone.
        static const NiFixedString* const kNoName = new NiFixedString();
        return *kNoName;
    }
    float GetDefaultDepthBias(const NiShadowTechnique*, uint32_t, bool) const override { return 0.0f; }
};
} // namespace

template <> NiShadowServices& DefaultService<NiShadowServices>()
{
    static NoShadowServices none;
    return none;
}
