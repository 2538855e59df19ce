// Where a cached lighting state writes a constant: a pointer straight into the register copy of
// the program the constant is bound against, resolved once when the state is made. Constants the
// program lacks are written into a shared sink that nothing reads.
#pragma once

#include "render/shaderlib/ShaderCompiler.h"

#include <cstdint>

class CachedShaderState;
class LightingShader;
class NiGeometry;
class NiLight;
class ShaderConstantBinding;

// The x component of one register (four floats).
using ConstantSlot = float*;

// Four registers, 16-byte aligned: wide enough for the widest write aimed at a missing constant.
alignas(16) extern float DummyConstantSlot[16];

// First register of the first entry of the compiled constant table with the id, or -1; the
// entry's register count goes to `registerCount` when asked for.
int32_t FindCompiledConstant(const ShaderCompiler::ProgramRecord& record, uint32_t id,
                             uint32_t* registerCount = nullptr);

// The register the binding's own program gives it, or -1 (unbound, no compiled table, unused).
int32_t GetConstantRegister(const ShaderConstantBinding& binding, uint32_t* registerCount = nullptr);

// The register copy of the program the binding is bound against (vertex or pixel), with its
// register count; none for an unbound binding.
float* GetConstantBuffer(const ShaderConstantBinding& binding, const CachedShaderState& state,
                         uint32_t* bufferRegisters);

// The slot of the binding in that register copy. `registers` is how many registers the writer
// may use from the slot (the constant's count, cut at the copy's end). A constant that cannot be
// resolved gives the shared sink (with `registers` 4), or none when `fallBack` is false.
ConstantSlot ResolveConstantSlot(const ShaderConstantBinding& binding, const CachedShaderState& state,
                                 uint32_t* registers = nullptr, bool fallBack = true);

// The geometry's shader when it is a lighting shader.
LightingShader* GetLightingShader(NiGeometry* geometry);

// The engine light of slot n of the shader's first pass, with its kind; none when the slot holds
// no light.
const NiLight* GetSlotLight(const LightingShader& shader, int32_t slot, int32_t* kind = nullptr);
