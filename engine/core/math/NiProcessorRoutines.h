// Processor detection and the two bulk routines that transform arrays of points and rotate
// arrays of direction vectors; start-up installs the pair that suits the processor.
#pragma once

#include <cstdint>

class NiPoint3;
class NiTransform;

enum NiProcessorKind : uint32_t
{
    NI_PROCESSOR_UNSUPPORTED = 0,
    NI_PROCESSOR_PENTIUM = 1,
    NI_PROCESSOR_PENTIUM_MMX = 2,
    NI_PROCESSOR_PENTIUM_PRO = 3,
    NI_PROCESSOR_PENTIUM_II = 4,
    NI_PROCESSOR_PENTIUM_III = 5,
    NI_PROCESSOR_3DNOW = 6
};

// The kind from the CPUID answers: whether function 0x80000001 exists, its EDX, and the EDX of
// function 1.
NiProcessorKind NiProcessorKindFromFeatures(bool hasExtendedFunctions, uint32_t extendedEdx,
                                            uint32_t standardEdx);

class NiProcessorRoutines
{
public:
    using TransformRoutine = void (*)(uint16_t count, const NiPoint3* source, NiPoint3* destination,
                                      const NiTransform& transform);

    static void DetectProcessor();
    static NiProcessorKind GetProcessorKind();
    static const char* GetProcessorName();
    static void InstallTransformRoutines();

    static TransformRoutine GetTransformPoints() { return ms_pfnTransformPoints; }
    static TransformRoutine GetRotateVectors() { return ms_pfnRotateVectors; }
    static void SetTransformPoints(TransformRoutine routine) { ms_pfnTransformPoints = routine; }
    static void SetRotateVectors(TransformRoutine routine) { ms_pfnRotateVectors = routine; }

    // destination = rotation * source * scale + translation
    static void TransformPointsGeneric(uint16_t count, const NiPoint3* source, NiPoint3* destination,
                                       const NiTransform& transform);
    // destination = rotation * source
    static void RotateVectorsGeneric(uint16_t count, const NiPoint3* source, NiPoint3* destination,
                                     const NiTransform& transform);
    // The same results with the scale folded into the rotation first.
    static void TransformPointsSpecific(uint16_t count, const NiPoint3* source, NiPoint3* destination,
                                        const NiTransform& transform);
    static void RotateVectorsSpecific(uint16_t count, const NiPoint3* source, NiPoint3* destination,
                                      const NiTransform& transform);

private:
    static TransformRoutine ms_pfnTransformPoints;
    static TransformRoutine ms_pfnRotateVectors;
};
