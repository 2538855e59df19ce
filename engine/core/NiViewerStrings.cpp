// Viewer-line builders: each line is sized for its longest possible text and formatted with the
// engine's bounded formatter.
#include "engine/core/NiViewerStrings.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiSystem.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPlane.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/core/math/NiQuaternion.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
size_t LabelLength(const char* label)
{
    return label != nullptr ? std::strlen(label) : 0;
}

__attribute__((format(printf, 2, 3))) char* Build(size_t room, const char* format, ...)
{
    char* line = static_cast<char*>(NiMalloc(room));
    if (line == nullptr)
    {
        return nullptr;
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, room, format, args);
    va_end(args);
    return line;
}

const char* Label(const char* label)
{
    return label != nullptr ? label : "";
}
} // namespace

char* NiGetViewerHeaderString(const char* label)
{
    return Build(LabelLength(label) + 9, "--- %s ---", Label(label));
}

char* NiGetViewerString(const char* label, bool value)
{
    return Build(LabelLength(label) + 9, value ? "%s = true" : "%s = false", Label(label));
}

char* NiGetViewerCharString(const char* label, char value)
{
    return Build(LabelLength(label) + 5, "%s = %c", Label(label), value);
}

char* NiGetViewerByteString(const char* label, uint8_t value)
{
    return Build(LabelLength(label) + 7, "%s = %u", Label(label), static_cast<unsigned int>(value & 0xFFu));
}

char* NiGetViewerUpdateSkipString(int16_t value)
{
    static constexpr char kLabel[] = "Update Skip";
    return Build(sizeof(kLabel) - 1 + 10, "%s = %hd", kLabel, value);
}

char* NiGetViewerString(const char* label, uint16_t value)
{
    return Build(LabelLength(label) + 9, "%s = %hu", Label(label), value);
}

char* NiGetViewerString(const char* label, int32_t value)
{
    return Build(LabelLength(label) + 15, "%s = %d", Label(label), value);
}

char* NiGetViewerString(const char* label, uint32_t value)
{
    return Build(LabelLength(label) + 14, "%s = %u", Label(label), value);
}

char* NiGetViewerString(const char* label, long value)
{
    // Room for a 64-bit long, which is wider here than the 32-bit value the line was sized for.
    return Build(LabelLength(label) + 25, "%s = %ld", Label(label), value);
}

char* NiGetViewerString(const char* label, unsigned long value)
{
    return Build(LabelLength(label) + 25, "%s = %lu", Label(label), value);
}

char* NiGetViewerString(const char* label, float value)
{
    return NiGetViewerString(label, static_cast<double>(value));
}

char* NiGetViewerString(const char* label, double value)
{
    return Build(LabelLength(label) + 20, "%s = %g", Label(label), value);
}

char* NiGetViewerString(const char* label, const void* value)
{
    // 64-bit pointers print up to 18 characters.
    return Build(LabelLength(label) + 24, "%s = %p", Label(label), value);
}

char* NiGetViewerString(const char* label, const char* value)
{
    if (value == nullptr)
    {
        return Build(LabelLength(label) + 8, "%s = NULL", Label(label));
    }
    return Build(LabelLength(label) + std::strlen(value) + 4, "%s = %s", Label(label), value);
}

char* NiGetViewerString(const char* label, const NiBound& value)
{
    const NiPoint3& c = value.GetCenter();
    return Build(LabelLength(label) + 65, "%s = (%g, %g, %g) , %g", Label(label), double{c.x}, double{c.y},
                 double{c.z}, double{value.GetRadius()});
}

char* NiGetViewerString(const char* label, const NiPoint3& value)
{
    return Build(LabelLength(label) + 64, "%s = (%g,%g,%g)", Label(label), double{value.x}, double{value.y},
                 double{value.z});
}

char* NiGetViewerString(const char* label, const NiMatrix3& m)
{
    return Build(LabelLength(label) + 160, "%s = ((%g,%g,%g),(%g,%g,%g),(%g,%g,%g))", Label(label),
                 double{m.GetEntry(0, 0)}, double{m.GetEntry(0, 1)}, double{m.GetEntry(0, 2)},
                 double{m.GetEntry(1, 0)}, double{m.GetEntry(1, 1)}, double{m.GetEntry(1, 2)},
                 double{m.GetEntry(2, 0)}, double{m.GetEntry(2, 1)}, double{m.GetEntry(2, 2)});
}

char* NiGetViewerString(const char* label, const NiColor& value)
{
    return Build(LabelLength(label) + 28, "%s = (%5.3f,%5.3f,%5.3f)", Label(label), double{value.r},
                 double{value.g}, double{value.b});
}

char* NiGetViewerString(const char* label, const NiColorA& value)
{
    return Build(LabelLength(label) + 36, "%s = (%5.3f,%5.3f,%5.3f,%5.3f)", Label(label), double{value.r},
                 double{value.g}, double{value.b}, double{value.a});
}

char* NiGetViewerString(const char* label, const NiPlane& value)
{
    const NiPoint3& n = value.GetNormal();
    return Build(LabelLength(label) + 56, "(%g,%g,%g), %g", double{n.x}, double{n.y}, double{n.z},
                 double{value.GetConstant()});
}

char* NiGetViewerString(const char* label, const NiPoint2& value)
{
    return Build(LabelLength(label) + 48, "%s = (%g,%g)", Label(label), double{value.x}, double{value.y});
}

char* NiGetViewerString(const char* label, const NiQuaternion& value)
{
    return Build(LabelLength(label) + 128, "%s: (w=%g,x=%g,y=%g,z=%g)", Label(label), double{value.GetW()},
                 double{value.GetX()}, double{value.GetY()}, double{value.GetZ()});
}

void NiAddViewerString(NiViewerStringsArray* strings, char* line)
{
    if (line == nullptr)
    {
        return;
    }
    if (strings == nullptr || strings->Add(line) == NiViewerStringsArray::kInvalidIndex)
    {
        NiFree(line);
    }
}
