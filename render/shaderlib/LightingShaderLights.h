// The lighting shader's per-shader light state: gathering the lights that reach a geometry into
// compact records, folding ambient, sky and rim light, and splitting the records over additive
// passes whose light-kind combinations have a program. Fixed arrays only: gathering allocates
// nothing.
#pragma once

#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiTexture.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class NiLight;
class NiMaterialProperty;
class NiVertexColorProperty;

namespace LightKind
{
constexpr int32_t None = 0;
constexpr int32_t Directional = 1;
constexpr int32_t PointFast = 2;
constexpr int32_t PointSlow = 3;
constexpr int32_t DirectionalShadowed = 4;
} // namespace LightKind

struct LightRgb
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

float LightLuminance(const LightRgb& colour);

struct LightRecord
{
    int32_t kind = LightKind::None;
    LightRgb diffuse;
    LightRgb specular;
    NiPoint3 direction{0.0f, 0.0f, 0.0f};
    NiPoint3 position{0.0f, 0.0f, 0.0f};
    float falloffA = 1.0f;
    float falloffB = 0.0f;
    float luminance = 0.0f;
    float attenuation = 1.0f;
    float viewFactor = 0.0f;
    float shadowMatrix[16] = {};
    NiTexture* shadowMap = nullptr;
    float lightMapShadowCoefficients[3] = {};
    const NiLight* source = nullptr;
    float weight = 0.0f;
};

// The parameter values a pass is tested with before a light is placed in it.
struct LightPassQuery
{
    int32_t passIndex = 0;
    int32_t ambientType = 0;
    int32_t ambientFromVertexShader = 0;
    int32_t useAmbientTexture = 0;
    int32_t useRimLight = 0;
    int32_t diffuseLightmapCount = 0;
    int32_t lightKinds[3] = {};
};

// Answers whether a compiled program exists for a pass's parameter values, and how many light
// and light-map slots the programs have.
class ILightPassProgramTest
{
public:
    virtual ~ILightPassProgramTest() = default;
    virtual int32_t GetLightSlotCount() const = 0;
    virtual bool HasSevenCoefficients() const = 0;
    // How many diffuse light maps the programs take.
    virtual int32_t GetLightMapSlotCount() const { return 0; }
    virtual bool IsUsable(const LightPassQuery& query) = 0;
};

// Baked lighting of a geometry: an ambient texture and diffuse light maps, each with a colour and
// an optional modulation colour.
class ILightMapProvider
{
public:
    struct LightMap
    {
        NiTexture* texture = nullptr;
        NiColor colour{1.0f, 1.0f, 1.0f};
        const NiColor* modulation = nullptr;
    };

    virtual ~ILightMapProvider() = default;
    virtual NiTexture* GetAmbientTexture() const = 0;
    virtual uint8_t GetClampMode() const = 0;
    virtual uint32_t GetLightMapCount() const = 0;
    virtual LightMap GetLightMap(uint32_t index) const = 0;
};

struct LightGatherInput
{
    const NiLight* const* lights = nullptr;
    uint32_t lightCount = 0;
    // Lights of an effect state, gathered after the array.
    const NiDynamicEffectState::ListItem* lightList = nullptr;
    NiPoint3 boundCentre{0.0f, 0.0f, 0.0f};
    float boundRadius = 0.0f;
    NiPoint3 cameraPosition{0.0f, 0.0f, 0.0f};
    float directionalBias = 0.0f;
    const NiMaterialProperty* material = nullptr;
    const NiVertexColorProperty* vertexColours = nullptr;
    LightRgb colourMultiplier{1.0f, 1.0f, 1.0f};
    const ILightMapProvider* lightMaps = nullptr;
    bool useLightMaps = false;
    int32_t maxPasses = 1;
    bool shadowsEnabled = false;
    bool diffuseLightingOnly = false;
};

class LightingShaderLightState
{
public:
    static constexpr int32_t kMaxRecords = 130;
    static constexpr int32_t kMaxPasses = 10;
    static constexpr int32_t kMaxLightsPerPass = 4;
    static constexpr int32_t kMaxLightMaps = 4;

    struct LightPass
    {
        int32_t lightCount = 0;
        int32_t records[kMaxLightsPerPass] = {};
    };

    // Returns whether every kept light found a pass.
    bool GatherLights(const LightGatherInput& input, ILightPassProgramTest& programs);
    bool SetMaxPasses(int32_t passes, ILightPassProgramTest& programs);
    // No lights: one pass with the given ambient colour, or none when vertex colours are emissive.
    bool SetupUnlit(const NiVertexColorProperty* vertexColours, const float ambient[4],
                    ILightPassProgramTest& programs);
    // One empty pass; the ambient texture and light maps are released.
    void ResetLightPasses();
    // No passes at all (a shader without passes draws nothing).
    void ClearLightPasses();
    // Drops the ambient texture and the light maps.
    void ReleaseLightMaps();

    static int32_t ClampMaxPasses(int32_t passes);

    int32_t GetRecordCount() const { return m_recordCount; }
    // The i-th heaviest record.
    const LightRecord& GetSortedRecord(int32_t i) const { return m_records[m_sorted[i]]; }
    const LightRecord& GetRecord(int32_t index) const { return m_records[index]; }
    int32_t GetPassCount() const { return m_passCount; }
    const LightPass& GetPass(int32_t i) const { return m_passes[i]; }
    int32_t GetMaxPasses() const { return m_maxPasses; }

    const float* GetAmbient() const { return m_ambient; }
    bool HasCoefficientAmbient() const { return m_coefficientAmbient; }
    const float* GetCoefficient(int32_t i) const { return m_coefficients[i]; }
    bool HasSky() const { return m_sky; }
    const LightRgb& GetSkyColour() const { return m_skyColour; }
    bool HasRim() const { return m_rim; }
    const LightRgb& GetRimColour() const { return m_rimColour; }
    float GetRimFalloff() const { return m_rimFalloff; }
    int32_t GetAmbientLightCount() const { return m_ambientLightCount; }
    const NiLight* GetLastAmbientLight() const { return m_lastAmbientLight; }
    int32_t GetVertexColourMode() const { return m_vertexColourMode; }
    const float* GetEmissiveColour() const { return m_emissive; }
    bool HasAmbientTexture() const { return m_spAmbientTexture != nullptr; }
    NiTexture* GetAmbientTexture() const { return m_spAmbientTexture; }
    uint8_t GetAmbientClampMode() const { return m_ambientClampMode; }
    int32_t GetLightMapCount() const { return m_lightMapCount; }
    NiTexture* GetLightMapTexture(int32_t i) const { return m_lightMaps[i].texture; }
    const LightRgb& GetLightMapColour(int32_t i) const { return m_lightMaps[i].colour; }
    bool IsDiffuseLightingOnly() const { return m_diffuseOnly; }

    // The first pass's ambient type as the pass set-up writes it.
    int32_t GetFirstPassAmbientType() const;

    static constexpr int32_t kFirstPassSlots = 3;
    // The record the first pass names in a light slot, -1 when the slot is empty: only a slot
    // below the pass's own count that names a live record counts (the free list reuses record
    // indices, and slots past the count keep an earlier gathering's). Worked out once per change
    // so that choosing a state per draw does not scan the records.
    int32_t GetFirstPassSlotRecordIndex(int32_t slot) const { return m_firstPassSlots[slot]; }
    // The state table index without its sky term (rim and the three slots' light kinds), -1 when
    // a kind lies outside the table.
    int32_t GetFirstPassStateBase() const { return m_firstPassStateBase; }
    // The whole table index for bindings whose current ambient type is above 0 (the vertex
    // program handles the sky) or not: the base plus the sky term of this gathering's ambient
    // lights, -1 with the base.
    int32_t GetFirstPassStateIndex(bool vertexSky) const
    {
        return m_firstPassStateBase >= 0 ? GetFirstPassStateEntry(vertexSky) : -1;
    }
    // The same index where it is inside the table, else kNoLightingStateEntry: always a table
    // entry, so that a draw reads its factory without a range test. Both are ready so that a draw
    // only picks one.
    int32_t GetFirstPassStateEntry(bool vertexSky) const { return m_firstPassStateEntry[vertexSky ? 1 : 0]; }

private:
    void AddAmbientLight(const NiLight* light, const LightRgb& materialAmbient);
    void GatherLight(const NiLight* light, const LightGatherInput& input, const LightRgb& ambient,
                     const LightRgb& diffuse, const NiPoint3& view);
    void TakeLightMaps(const ILightMapProvider& provider, int32_t slots);

    bool FillRecord(const NiLight* light, const LightGatherInput& input, const LightRgb& materialDiffuse,
                    LightRecord& record) const;
    void InsertSorted(int32_t index);
    void RemoveSorted(int32_t position);
    void EvictLightest();
    bool Fit(ILightPassProgramTest& programs);
    bool FitPasses(ILightPassProgramTest& programs);
    void UpdateFirstPassSlots();
    bool AssignPasses(ILightPassProgramTest& programs);
    void ResetPassList();
    LightPassQuery FirstPassQuery() const;

    LightRecord m_records[kMaxRecords];
    int32_t m_sorted[kMaxRecords] = {};
    int32_t m_recordCount = 0;
    int32_t m_freeList[kMaxRecords] = {};
    int32_t m_freeCount = 0;
    int32_t m_nextFresh = 0;

    float m_ambient[4] = {};
    bool m_coefficientAmbient = false;
    float m_coefficients[7][4] = {};
    bool m_sky = false;
    LightRgb m_skyColour;
    bool m_rim = false;
    LightRgb m_rimColour;
    float m_rimFalloff = 0.0f;
    struct KeptLightMap
    {
        NiTexturePtr texture;
        LightRgb colour;
        float luminance = 0.0f;
    };
    NiTexturePtr m_spAmbientTexture;
    uint8_t m_ambientClampMode = 0;
    KeptLightMap m_lightMaps[kMaxLightMaps];
    int32_t m_lightMapCount = 0;
    int32_t m_vertexColourMode = 0;
    float m_emissive[4] = {};

    LightPass m_passes[kMaxPasses];
    int32_t m_passCount = 1;
    int32_t m_firstPassSlots[kFirstPassSlots] = {-1, -1, -1};
    int32_t m_maxPasses = 1;
    float m_bias = 0.0f;
    int32_t m_firstPassStateBase = 0;
    // Indexed by the flag: the one read of a draw (a choice between two fields compiles to reading
    // both).
    int32_t m_firstPassStateEntry[2] = {0, 0};
    int32_t m_ambientLightCount = 0;
    const NiLight* m_lastAmbientLight = nullptr;
    bool m_diffuseOnly = false;
    bool m_supportsCoefficients = false;
};

// Index into the cached lighting state table: 375 rim + 125 sky + 25 L0 + 5 L1 + L2.
constexpr int32_t LightingStateIndex(bool rim, int32_t skyMode, int32_t l0, int32_t l1, int32_t l2)
{
    return 375 * (rim ? 1 : 0) + 125 * skyMode + 25 * l0 + 5 * l1 + l2;
}

// A table entry without a state class (a shadow-mapped light in slot 1 never has one): what a
// lighting situation outside the table reads instead of an index.
constexpr int32_t kNoLightingStateEntry = LightingStateIndex(true, 2, 4, 4, 4);

// 0 without ambient lights, 1 when the vertex program handles the sky, else 2.
constexpr int32_t LightingSkyMode(int32_t ambientLightCount, int32_t currentAmbientType)
{
    if (ambientLightCount == 0)
        return 0;
    return currentAmbientType > 0 ? 1 : 2;
}
