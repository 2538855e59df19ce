// The engine's standard generated material and the renderer's default material: it describes a
// geometry by one material descriptor, splits that into passes of vertex and pixel program
// descriptors, shares texture coordinates between maps, and installs the fallbacks that reshape
// passes whose programs cannot be made (drop shadows or the parallax map, move maps or half of
// the lights into an extra additive pass).
#pragma once

#include "engine/materials/NiFragmentMaterial.h"
#include "engine/materials/NiStandardMaterialDescriptor.h"

class NiDynamicEffect;

class NiStandardMaterial : public NiFragmentMaterial
{
public:
    static const NiRTTI ms_RTTI;

    static constexpr uint16_t kVertexVersion = 16;
    static constexpr uint16_t kGeometryVersion = 0;
    static constexpr uint16_t kPixelVersion = 26;
    // GenerateRenderPasses' answer for a descriptor of another kind.
    static constexpr uint32_t kErrorForeignDescriptor = 8;
    // ValidatePrograms' bits, the errors the fallbacks test.
    static constexpr uint32_t kErrorPixelProgram = 1;
    static constexpr uint32_t kErrorVertexProgram = 4;
    // The declaration the material asks its shaders for.
    static constexpr uint32_t kDeclarationEntries = 15;

    explicit NiStandardMaterial(NiFragmentNodeLibrary* library);
    // The 68 standard fragments in their library order, in a new library that the caller takes
    // the first reference on.
    static NiFragmentNodeLibrary* CreateStandardNodeLibrary();
    ~NiStandardMaterial() override;

    const NiRTTI* GetRTTI() const override { return &ms_RTTI; }
    bool GetVertexInputSemantics(NiGeometry* geometry, uint32_t extraData,
                                 NiShaderDeclaration::SemanticDesc* semantics) override;
    void AddDefaultFallbacks() override;
    bool GenerateDescriptor(NiGeometry* geometry, NiSkinInstance* skin, NiPropertyState* propertyState,
                            NiDynamicEffectState* effectState, NiFragmentDescriptor& descriptor) override;
    NiGPUProgram* GetGeometryProgram(const NiFragmentDescriptor& descriptor,
                                     NiMaterialResourceArray& uniforms) override;
    uint32_t GenerateRenderPasses(const NiFragmentDescriptor& descriptor, NiFragmentPassDescriptor* passes,
                                  uint32_t maxPasses, uint32_t& passCount) override;
    uint32_t ValidatePrograms(NiGPUProgram* vertexProgram, NiGPUProgram* geometryProgram,
                              NiGPUProgram* pixelProgram) override;
    bool AddResourceToConstantMap(NiShader* shader, NiShaderConstantMap* map, NiMaterialResource* resource,
                                  const NiFragmentDescriptor& vertexDesc,
                                  const NiFragmentDescriptor& geometryDesc,
                                  const NiFragmentDescriptor& pixelDesc,
                                  const std::vector<NiFragmentPassDescriptor::ObjectOffset>& offsets,
                                  uint32_t passIndex, uint32_t programKind) override;
    NiShader* CreateShader(const NiFragmentDescriptor& descriptor) override;
    bool SetupShaderDeclaration(NiShader* shader, const NiFragmentDescriptor& descriptor,
                                const NiFragmentPassDescriptor* passes, uint32_t passCount) override;

    // Counts one light into the descriptor (its class decides the counter) with its shadow; false
    // for an index of 8 or more or a light that is not a point, spot or directional light.
    bool AddLight(NiDynamicEffect* light, NiStandardMaterialDescriptor& descriptor, uint32_t index,
                  NiGeometry* geometry) const;

    // Maps without a transform that read one input set share an output set; each transformed map
    // gets its own. Outputs are numbered without gaps, untransformed sets first in set order.
    static void AssignTextureCoordinates(const int32_t* uvSets, const uint32_t* transformed,
                                         uint32_t mapCount, NiStandardVertexProgramDescriptor& vertexDesc,
                                         NiStandardPixelProgramDescriptor& pixelDesc);

    // The nine fallbacks, in the order AddDefaultFallbacks installs them.
    static bool SplitPixelLights(const NiFragmentDescriptor& materialDesc, uint32_t error,
                                 uint32_t failedPass, NiFragmentPassDescriptor* passes, uint32_t maxPasses,
                                 uint32_t& passCount, uint32_t& userWord);
    static bool DropShadowMaps(const NiFragmentDescriptor& materialDesc, uint32_t error, uint32_t failedPass,
                               NiFragmentPassDescriptor* passes, uint32_t maxPasses, uint32_t& passCount,
                               uint32_t& userWord);
    static bool DropShadowMapsThenSplitPixelLights(const NiFragmentDescriptor& materialDesc, uint32_t error,
                                                   uint32_t failedPass, NiFragmentPassDescriptor* passes,
                                                   uint32_t maxPasses, uint32_t& passCount,
                                                   uint32_t& userWord);
    static bool SplitVertexLights(const NiFragmentDescriptor& materialDesc, uint32_t error,
                                  uint32_t failedPass, NiFragmentPassDescriptor* passes, uint32_t maxPasses,
                                  uint32_t& passCount, uint32_t& userWord);
    static bool MoveMapsToExtraPass(const NiFragmentDescriptor& materialDesc, uint32_t error,
                                    uint32_t failedPass, NiFragmentPassDescriptor* passes, uint32_t maxPasses,
                                    uint32_t& passCount, uint32_t& userWord);
    static bool DropShadowMapsThenMoveMaps(const NiFragmentDescriptor& materialDesc, uint32_t error,
                                           uint32_t failedPass, NiFragmentPassDescriptor* passes,
                                           uint32_t maxPasses, uint32_t& passCount, uint32_t& userWord);
    static bool DropParallaxMap(const NiFragmentDescriptor& materialDesc, uint32_t error, uint32_t failedPass,
                                NiFragmentPassDescriptor* passes, uint32_t maxPasses, uint32_t& passCount,
                                uint32_t& userWord);
    static bool DropParallaxThenSplitPixelLights(const NiFragmentDescriptor& materialDesc, uint32_t error,
                                                 uint32_t failedPass, NiFragmentPassDescriptor* passes,
                                                 uint32_t maxPasses, uint32_t& passCount, uint32_t& userWord);
    static bool DropShadowsParallaxThenSplitPixelLights(const NiFragmentDescriptor& materialDesc,
                                                        uint32_t error, uint32_t failedPass,
                                                        NiFragmentPassDescriptor* passes, uint32_t maxPasses,
                                                        uint32_t& passCount, uint32_t& userWord);

    // The vertex program the vertex cache holds, or one generated from the fragment library and
    // compiled under the descriptor's name; a name that fails is never built again.
    NiGPUProgram* GetVertexProgram(const NiFragmentDescriptor& descriptor,
                                   NiMaterialResourceArray& uniforms) override;
    NiFixedString GetUVSetName(uint32_t set) const override;
    // The suffix, when not 0, numbers the variable ("g_World2").
    NiMaterialResource* AddPredefinedConstant(NiMaterialNode* node, uint32_t mapping, uint32_t rows,
                                              uint32_t count, uint32_t suffix) override;
    NiMaterialResource* AddObjectConstant(NiMaterialNode* node, uint32_t mapping, uint32_t objectType,
                                          uint32_t objectIndex, const char* prefix, uint32_t count) override;

    // The fragment groups. Each copies library fragments into the context's graph and connects
    // them; out values are set to null first; false gives the program up.
    virtual bool AddPositionTransformFragment(const ProgramContext& context, uint32_t transform,
                                              NiMaterialResource*& worldPosition,
                                              NiMaterialResource*& worldMatrix);
    virtual bool AddNormalTransformFragment(const ProgramContext& context, uint32_t normal,
                                            NiMaterialResource* worldMatrix, NiMaterialResource*& worldNormal,
                                            NiMaterialResource*& worldBinormal,
                                            NiMaterialResource*& worldTangent);
    virtual bool AddPostWorldTransformFragments(const ProgramContext& context,
                                                const NiStandardVertexProgramDescriptor& descriptor,
                                                NiMaterialResource* worldPosition,
                                                NiMaterialResource* worldNormal);
    virtual bool AddViewProjectionFragment(const ProgramContext& context, bool needViewPosition,
                                           NiMaterialResource* worldPosition,
                                           NiMaterialResource*& projectedPosition,
                                           NiMaterialResource*& viewPosition);
    virtual bool AddViewVectorFragment(const ProgramContext& context, NiMaterialResource* worldPosition,
                                       NiMaterialResource* worldNormal, NiMaterialResource* worldBinormal,
                                       NiMaterialResource* worldTangent, bool wantTangentView,
                                       NiMaterialResource*& worldView, NiMaterialResource*& tangentView);
    virtual bool AddReflectionVectorFragment(const ProgramContext& context, NiMaterialResource* worldNormal,
                                             bool normalize, NiMaterialResource* worldView,
                                             NiMaterialResource*& reflection);
    virtual bool AddTransformStageFragments(const ProgramContext& context,
                                            NiMaterialResource* projectedPositionInput,
                                            const NiStandardVertexProgramDescriptor& descriptor,
                                            bool needWorldView, bool needViewPosition,
                                            NiMaterialResource*& worldPosition,
                                            NiMaterialResource*& viewPosition,
                                            NiMaterialResource*& worldNormal, NiMaterialResource*& worldView);
    virtual bool AddMaterialColorInputs(const ProgramContext& context, bool specular,
                                        uint32_t ambDiffEmissive, uint32_t lightingMode,
                                        NiMaterialResource*& diffuse, NiMaterialResource*& specularColor,
                                        NiMaterialResource*& specularPower, NiMaterialResource*& ambient,
                                        NiMaterialResource*& emissive, NiMaterialResource*& opacity);
    virtual bool AddFogFactorFragment(const ProgramContext& context, NiMaterialResource* viewPosition,
                                      uint32_t fogType);
    virtual bool SetupTextureCoordinates(const ProgramContext& context,
                                         const NiStandardVertexProgramDescriptor& descriptor,
                                         NiMaterialResource** coordinates, uint32_t capacity,
                                         uint32_t& count);
    virtual bool
    SetupProjectedTextureCoordinates(const ProgramContext& context, NiMaterialResource** coordinates,
                                     uint32_t capacity, NiMaterialResource* worldPosition,
                                     NiMaterialResource* worldNormal, NiMaterialResource* reflection,
                                     uint32_t envMapType, uint32_t projLightCount, uint32_t projLightTypes,
                                     uint32_t projShadowCount, uint32_t projShadowTypes, uint32_t& count);
    virtual bool AddTextureProjectionFragment(const ProgramContext& context,
                                              NiMaterialResource* worldPosition,
                                              NiMaterialResource* worldNormal, NiMaterialResource* reflection,
                                              uint32_t objectType, uint32_t mode, uint32_t index,
                                              NiMaterialResource*& coordinate);
    virtual bool AddShadingCoefficientFragment(
        const ProgramContext& context, NiMaterialResource* emissive, NiMaterialResource* diffuse,
        NiMaterialResource* ambient, NiMaterialResource* specular, NiMaterialResource* specularAccum,
        NiMaterialResource* diffuseAccum, NiMaterialResource* ambientAccum,
        NiMaterialResource*& diffuseCoefficient, NiMaterialResource*& specularCoefficient);
    virtual bool AddTextureTransformFragment(const ProgramContext& context, NiMaterialResource* coordinate,
                                             NiMaterialResource*& result, const NiFixedString& name,
                                             uint32_t index, uint32_t transformed);
    virtual bool AddLightLoopFragments(const ProgramContext& context, bool specular, uint32_t pointCount,
                                       uint32_t directionalCount, uint32_t spotCount, uint32_t shadowMask,
                                       uint32_t shadowTechnique, NiMaterialResource* worldPosition,
                                       NiMaterialResource* worldNormal, NiMaterialResource* worldView,
                                       NiMaterialResource* specularPower, NiMaterialResource*& ambientAccum,
                                       NiMaterialResource*& diffuseAccum, NiMaterialResource*& specularAccum);
    virtual bool AddShadowLookupFragments(const ProgramContext& context, uint32_t lightNumber,
                                          uint32_t lightType, uint32_t typeIndex,
                                          NiMaterialResource* worldPosition, NiMaterialResource* worldNormal,
                                          uint32_t shadowTechnique, NiMaterialResource*& shadow);
    virtual bool AddLightFragment(const ProgramContext& context, uint32_t lightNumber, uint32_t lightType,
                                  uint32_t typeIndex, NiMaterialResource* worldPosition,
                                  NiMaterialResource* worldNormal, NiMaterialResource* worldView,
                                  NiMaterialResource* specularPower, NiMaterialResource*& ambientAccum,
                                  NiMaterialResource*& diffuseAccum, NiMaterialResource*& specularAccum,
                                  bool specular, NiMaterialResource* shadow);
    virtual bool InsertNormalize(const ProgramContext& context, NiMaterialResource*& value);
    virtual bool InsertAdd(const ProgramContext& context, NiMaterialResource* a, NiMaterialResource* b,
                           NiMaterialResource*& result);
    virtual bool InsertMultiply(const ProgramContext& context, NiMaterialResource* a, NiMaterialResource* b,
                                NiMaterialResource*& result);
    virtual bool InsertMultiplyAdd(const ProgramContext& context, NiMaterialResource* a,
                                   NiMaterialResource* b, NiMaterialResource* c, NiMaterialResource*& result);
    virtual bool InsertLerp(const ProgramContext& context, NiMaterialResource* a, NiMaterialResource* b,
                            NiMaterialResource* amount, NiMaterialResource*& result);
    virtual bool InsertScale(const ProgramContext& context, NiMaterialResource* value,
                             NiMaterialResource* scale, NiMaterialResource*& result);
    virtual bool InsertSaturate(const ProgramContext& context, NiMaterialResource* value,
                                NiMaterialResource*& result);
    virtual bool InsertMultiplyScalarSatAdd(const ProgramContext& context, NiMaterialResource* a,
                                            NiMaterialResource* b, NiMaterialResource* scalar,
                                            NiMaterialResource*& result);
    virtual bool SplitColorAndOpacity(const ProgramContext& context, NiMaterialResource* value,
                                      NiMaterialResource*& color, NiMaterialResource*& opacity);
    virtual bool SplitRGBA(const ProgramContext& context, NiMaterialResource* value, NiMaterialResource*& red,
                           NiMaterialResource*& green, NiMaterialResource*& blue, NiMaterialResource*& alpha);
    virtual bool ConvertAndConnect(const ProgramContext& context, NiMaterialResource* output,
                                   NiMaterialResource* input);

    // The pixel program the pixel cache holds, or one generated under the descriptor's name.
    NiGPUProgram* GetPixelProgram(const NiFragmentDescriptor& descriptor,
                                  NiMaterialResourceArray& uniforms) override;

    // The pixel groups: texture maps before lighting, environment, bump and glow after it, then
    // fog and alpha test.
    virtual bool AddPixelTextureMapFragments(
        const ProgramContext& context, const NiStandardPixelProgramDescriptor& descriptor,
        NiMaterialResource*& worldPosition, NiMaterialResource*& worldNormal,
        NiMaterialResource*& worldBinormal, NiMaterialResource*& worldTangent, NiMaterialResource*& worldView,
        NiMaterialResource*& tangentView, NiMaterialResource*& diffuse, NiMaterialResource*& specular,
        NiMaterialResource*& specularPower, NiMaterialResource*& gloss, NiMaterialResource*& ambient,
        NiMaterialResource*& emissive, NiMaterialResource*& opacity, NiMaterialResource*& textureColor,
        uint32_t& mapCount, NiMaterialResource** coordinates, uint32_t uvSetCount, uint32_t extraCount);
    virtual bool AddEnvBumpAndGlowFragments(const ProgramContext& context,
                                            const NiStandardPixelProgramDescriptor& descriptor,
                                            NiMaterialResource*& worldNormal, NiMaterialResource* worldView,
                                            NiMaterialResource*& opacity, NiMaterialResource*& diffuseColor,
                                            NiMaterialResource*& specularColor, NiMaterialResource* gloss,
                                            uint32_t& mapCount, NiMaterialResource** coordinates,
                                            uint32_t uvSetCount, uint32_t extraCount);
    virtual bool AddParallaxMapFragments(const ProgramContext& context, NiMaterialResource*& coordinate,
                                         NiMaterialResource* tangentView);
    virtual bool AddBaseMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                     NiMaterialResource*& color, NiMaterialResource*& opacity,
                                     bool alphaOnly);
    virtual bool AddNormalMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                       uint32_t normalMapType, NiMaterialResource*& worldNormal,
                                       NiMaterialResource* worldBinormal, NiMaterialResource* worldTangent);
    virtual bool AddDarkMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                     NiMaterialResource*& color);
    virtual bool AddDetailMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                       NiMaterialResource*& color);
    virtual bool AddGlossMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                      NiMaterialResource*& color);
    virtual bool AddBumpMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                     NiMaterialResource*& offset);
    virtual bool AddGlowMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                     NiMaterialResource*& color);
    // The hook for the custom maps; the standard material adds nothing.
    virtual bool AddCustomMapFragments(const ProgramContext& context,
                                       const NiStandardPixelProgramDescriptor& descriptor, uint32_t& mapCount,
                                       NiMaterialResource** coordinates, uint32_t uvSetCount,
                                       NiMaterialResource*& diffuse, NiMaterialResource*& specular,
                                       NiMaterialResource*& specularPower, NiMaterialResource*& ambient,
                                       NiMaterialResource*& emissive, NiMaterialResource*& textureColor);
    virtual bool AddEnvMapFragments(const ProgramContext& context, uint32_t envMapType,
                                    NiMaterialResource* coordinate, NiMaterialResource*& accumulator,
                                    NiMaterialResource* bumpOffset, NiMaterialResource* gloss);
    virtual bool AddDecalMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                      uint32_t decalIndex, NiMaterialResource*& color);
    virtual bool AddProjectedLightMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                               uint32_t index, bool perspective, bool clipped,
                                               NiMaterialResource* worldPosition, NiMaterialResource*& color);
    virtual bool AddProjectedShadowMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                                uint32_t index, bool perspective, bool clipped,
                                                NiMaterialResource* worldPosition,
                                                NiMaterialResource*& color);
    virtual bool AddApplyFogFragment(const ProgramContext& context,
                                     const NiStandardPixelProgramDescriptor& descriptor,
                                     NiMaterialResource* color, NiMaterialResource*& foggedColor);
    virtual bool AddAlphaTestFragment(const ProgramContext& context,
                                      const NiStandardPixelProgramDescriptor& descriptor,
                                      NiMaterialResource* opacity);
    // Sample kinds: 0 rgba, 1 rgb, 2 projective rgb, 3 cube rgb, 4 alpha only. Apply modes: 0
    // multiply, 1 add, 2 blend towards the sample by its opacity.
    virtual bool AddTextureSampleFragment(const ProgramContext& context, const NiFixedString& name,
                                          uint32_t index, uint32_t applyMode, uint32_t sampleKind,
                                          NiMaterialResource* coordinate, NiMaterialResource* color,
                                          NiMaterialResource* scale, NiMaterialResource*& result,
                                          NiMaterialResource*& opacity);
    virtual bool AddTextureMapFragments(const ProgramContext& context, uint32_t mapKind, uint32_t applyMode,
                                        uint32_t sampleKind, NiMaterialResource* coordinate,
                                        NiMaterialResource* color, NiMaterialResource* scale,
                                        NiMaterialResource*& result, NiMaterialResource*& opacity);

    void SetForcePerPixelLighting(bool on) { m_bForcePerPixelLighting = on; }
    bool GetForcePerPixelLighting() const { return m_bForcePerPixelLighting; }
    void SetSaturateShading(bool on) { m_bSaturateShading = on; }
    bool GetSaturateShading() const { return m_bSaturateShading; }
    void SetSaturateTextures(bool on) { m_bSaturateTextures = on; }
    bool GetSaturateTextures() const { return m_bSaturateTextures; }

    // The interned kind names of the three descriptors.
    const NiFixedString& GetDescriptorIdentifier() const { return m_kDescriptorIdentifier; }
    const NiFixedString& GetVertexDescriptorIdentifier() const { return m_kVertexIdentifier; }
    const NiFixedString& GetPixelDescriptorIdentifier() const { return m_kPixelIdentifier; }

protected:
    // A material built on the standard one under its own name and program versions.
    NiStandardMaterial(const NiFixedString& name, NiFragmentNodeLibrary* library, uint16_t vertexVersion,
                       uint16_t geometryVersion, uint16_t pixelVersion);

private:
    bool BuildVertexProgram(const ProgramContext& context, const NiStandardVertexProgramDescriptor& v,
                            NiMaterialResource* projectedInput);
    bool BuildPixelProgram(const ProgramContext& context, const NiStandardPixelProgramDescriptor& p);
    // Add and Multiply: the family's fragment for the two operands' common type; a mismatch
    // passes the first operand through.
    bool InsertPairFragment(const ProgramContext& context, NiMaterialResource* a, NiMaterialResource* b,
                            const char* family, NiMaterialResource*& result);

    NiFixedString m_kDescriptorIdentifier;
    NiFixedString m_kVertexIdentifier;
    NiFixedString m_kPixelIdentifier;
    bool m_bForcePerPixelLighting = false;
    bool m_bSaturateShading = false;
    bool m_bSaturateTextures = false;
};

NiSmartPointer(NiStandardMaterial);
