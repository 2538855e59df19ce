// The game terrain patch's texturing property, with its layer set and colour space.
#include "render/shaderlib/GameTerrainTexturingProperty.h"

#include "render/shaderlib/CorvelShaderLibrary.h"

NiImplementRTTI(GameTerrainTexturingProperty, NiTexturingProperty);

GameTerrainTexturingProperty::GameTerrainTexturingProperty(TerrainLayerSet_ShaderInterface* layers,
                                                           bool ownsLayers, ColorSpace* colorSpace)
    : m_pkLayers(layers), m_bOwnsLayers(ownsLayers),
      m_spColorSpace(colorSpace != nullptr ? colorSpace : GetSRGBColorSpace())
{
}

GameTerrainTexturingProperty::~GameTerrainTexturingProperty()
{
    if (m_bOwnsLayers)
    {
        delete m_pkLayers;
    }
    m_pkLayers = nullptr;
}
