// The texturing property of a game terrain patch: the patch's layer set and the colour space its
// off-screen drawing writes in. The game terrain shader reads a draw's layers from a property of
// this type.
#pragma once

#include "engine/core/NiTexturingProperty.h"
#include "render/shaderlib/ColorSpace.h"

class TerrainLayerSet_ShaderInterface;

class GameTerrainTexturingProperty : public NiTexturingProperty
{
    NiDeclareRTTI;

public:
    // With `ownsLayers` the property destroys the layer set with itself.
    GameTerrainTexturingProperty(TerrainLayerSet_ShaderInterface* layers, bool ownsLayers,
                                 ColorSpace* colorSpace = nullptr);
    ~GameTerrainTexturingProperty() override;

    GameTerrainTexturingProperty(const GameTerrainTexturingProperty&) = delete;
    GameTerrainTexturingProperty& operator=(const GameTerrainTexturingProperty&) = delete;

    TerrainLayerSet_ShaderInterface* GetLayerSet() const { return m_pkLayers; }
    // None reads as the sRGB space.
    ColorSpace* GetColorSpace() const { return m_spColorSpace; }
    void SetColorSpace(ColorSpace* colorSpace) { m_spColorSpace = colorSpace; }

private:
    TerrainLayerSet_ShaderInterface* m_pkLayers;
    bool m_bOwnsLayers;
    NiPointer<ColorSpace> m_spColorSpace;
};

NiSmartPointer(GameTerrainTexturingProperty);
