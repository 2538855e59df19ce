// CPUID-based processor detection and the bulk point transforms.
#include "engine/core/math/NiProcessorRoutines.h"

#include "engine/core/math/NiPoint3.h"
#include "engine/core/math/NiTransform.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

NiProcessorRoutines::TransformRoutine NiProcessorRoutines::ms_pfnTransformPoints =
    NiProcessorRoutines::TransformPointsGeneric;
NiProcessorRoutines::TransformRoutine NiProcessorRoutines::ms_pfnRotateVectors =
    NiProcessorRoutines::RotateVectorsGeneric;

namespace
{
NiProcessorKind g_kind = NI_PROCESSOR_UNSUPPORTED;
bool g_detected = false;

constexpr const char* kProcessorNames[] = {"Unsupported processor", "Pentium",    "Pentium with MMX",
                                           "Pentium Pro",           "Pentium II", "Pentium III",
                                           "3DNow-compatible"};
} // namespace

NiProcessorKind NiProcessorKindFromFeatures(bool hasExtendedFunctions, uint32_t extendedEdx,
                                            uint32_t standardEdx)
{
    if (hasExtendedFunctions && (extendedEdx & (1u << 31)))
        return NI_PROCESSOR_3DNOW;
    const bool mmx = standardEdx & (1u << 23);
    const bool cmov = standardEdx & (1u << 15);
    const bool sse = standardEdx & (1u << 25);
    if (!mmx)
        return cmov ? NI_PROCESSOR_PENTIUM_PRO : NI_PROCESSOR_PENTIUM;
    if (!cmov)
        return NI_PROCESSOR_PENTIUM_MMX;
    return sse ? NI_PROCESSOR_PENTIUM_III : NI_PROCESSOR_PENTIUM_II;
}

void NiProcessorRoutines::DetectProcessor()
{
    g_detected = true;
    g_kind = NI_PROCESSOR_UNSUPPORTED;
#if defined(__i386__) || defined(__x86_64__)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    const unsigned int highestExtended = __get_cpuid_max(0x80000000u, nullptr);
    uint32_t extendedEdx = 0;
    const bool hasExtended = (highestExtended & 0x80000000u) && highestExtended >= 0x80000001u &&
                             __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx);
    if (hasExtended)
        extendedEdx = edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return;
    g_kind = NiProcessorKindFromFeatures(hasExtended, extendedEdx, edx);
#endif
}

NiProcessorKind NiProcessorRoutines::GetProcessorKind()
{
    if (!g_detected)
        DetectProcessor();
    return g_kind;
}

const char* NiProcessorRoutines::GetProcessorName()
{
    return kProcessorNames[GetProcessorKind()];
}

void NiProcessorRoutines::InstallTransformRoutines()
{
    ms_pfnTransformPoints = TransformPointsGeneric;
    ms_pfnRotateVectors = RotateVectorsGeneric;
    const NiProcessorKind kind = GetProcessorKind();
    if (kind >= NI_PROCESSOR_PENTIUM && kind <= NI_PROCESSOR_3DNOW)
    {
        ms_pfnTransformPoints = TransformPointsSpecific;
        ms_pfnRotateVectors = RotateVectorsSpecific;
    }
}

void NiProcessorRoutines::TransformPointsGeneric(uint16_t count, const NiPoint3* source,
                                                 NiPoint3* destination, const NiTransform& transform)
{
    const float(&m)[3][3] = transform.m_Rotate.m_pEntry;
    const float s = transform.m_fScale;
    const NiPoint3& t = transform.m_Translate;
    for (uint16_t i = 0; i < count; ++i)
    {
        const NiPoint3 p = source[i];
        destination[i] = NiPoint3((m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z) * s + t.x,
                                  (m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z) * s + t.y,
                                  (m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z) * s + t.z);
    }
}

void NiProcessorRoutines::RotateVectorsGeneric(uint16_t count, const NiPoint3* source, NiPoint3* destination,
                                               const NiTransform& transform)
{
    const float(&m)[3][3] = transform.m_Rotate.m_pEntry;
    for (uint16_t i = 0; i < count; ++i)
    {
        const NiPoint3 p = source[i];
        destination[i] = NiPoint3(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z,
                                  m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                                  m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z);
    }
}

void NiProcessorRoutines::TransformPointsSpecific(uint16_t count, const NiPoint3* source,
                                                  NiPoint3* destination, const NiTransform& transform)
{
    // The scale folded into the rotation: one multiply fewer per coordinate, in a loop the
    // compiler vectorises.
    float m[9];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[3 * r + c] = transform.m_Rotate.m_pEntry[r][c] * transform.m_fScale;
    const float tx = transform.m_Translate.x, ty = transform.m_Translate.y, tz = transform.m_Translate.z;
    for (uint16_t i = 0; i < count; ++i)
    {
        const float x = source[i].x, y = source[i].y, z = source[i].z;
        destination[i].x = m[0] * x + m[1] * y + m[2] * z + tx;
        destination[i].y = m[3] * x + m[4] * y + m[5] * z + ty;
        destination[i].z = m[6] * x + m[7] * y + m[8] * z + tz;
    }
}

void NiProcessorRoutines::RotateVectorsSpecific(uint16_t count, const NiPoint3* source, NiPoint3* destination,
                                                const NiTransform& transform)
{
    RotateVectorsGeneric(count, source, destination, transform);
}
