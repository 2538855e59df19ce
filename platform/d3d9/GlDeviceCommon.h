// What the OpenGL device's source files share: the vertex usages it matches, conversions of the
// states' bit patterns and colours, and the checks and holds of its own objects. Included only by
// the GlDevice*.cpp files.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/FixedFunction.h"
#include "platform/d3d9/GlProgram.h"
#include "platform/d3d9/GlResources.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <typeinfo>

namespace plat::d3d9
{

// Vertex element usages, as declarations and shader varyings number them.
constexpr uint8_t kDeviceUsagePosition = 0;
constexpr uint8_t kDeviceUsageBlendWeight = 1;
constexpr uint8_t kDeviceUsageBlendIndices = 2;
constexpr uint8_t kDeviceUsageNormal = 3;
constexpr uint8_t kDeviceUsagePSize = 4;
constexpr uint8_t kDeviceUsageTexCoord = 5;
constexpr uint8_t kDeviceUsagePositionT = 9;
constexpr uint8_t kDeviceUsageColor = 10;
constexpr uint8_t kDeviceUsageFog = 11;
// The generated stages' own varying for the eye depth.
constexpr uint8_t kDeviceUsageDepthVarying = 12;

inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline float BitsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

inline void ColorToFloats(uint32_t color, float out[4])
{
    out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(color & 0xFF) / 255.0f;
    out[3] = static_cast<float>((color >> 24) & 0xFF) / 255.0f;
}

// The device's own objects are known by their exact type before the checked cast: a cast across
// the interfaces' hierarchy costs a draw more than the rest of its texture and buffer setup.
// Objects of any other type still go through the checked cast.
template <class To, class From> To* OwnObject(From* object)
{
    if (object != nullptr && typeid(*object) == typeid(To))
    {
        return static_cast<To*>(object);
    }
    return dynamic_cast<To*>(object);
}

inline TextureKind KindOf(const GlImageStore* store)
{
    if (store == nullptr)
    {
        return TextureKind::None;
    }
    switch (store->GetKind())
    {
    case RTYPE_CUBETEXTURE:
        return TextureKind::Cube;
    case RTYPE_VOLUMETEXTURE:
        return TextureKind::Volume;
    default:
        return TextureKind::Texture2D;
    }
}

// The render state that wraps texture-coordinate set 0 to 15 (WRAP0 to WRAP15).
constexpr uint32_t WrapState(uint32_t set)
{
    return set < 8 ? RS_WRAP0 + set : RS_WRAP8 + (set - 8);
}

// The GLSL name of a program's sampler register: the place's name, or an element of its array.
inline std::string SamplerElementName(const ShaderConstantPlace& place, uint32_t k)
{
    return place.registerCount > 1 ? place.glslName + "[" + std::to_string(k) + "]" : place.glslName;
}

// Puts a reference-counted object in a slot the device holds, releasing the one it held.
template <class T> void Hold(T*& slot, T* value)
{
    if (value != nullptr)
    {
        value->AddRef();
    }
    if (slot != nullptr)
    {
        slot->Release();
    }
    slot = value;
}

} // namespace plat::d3d9
