// Viewer-line builders: the text of each form and the null-value string line.
#include "engine/core/NiViewerStrings.h"

#include "engine/core/NiMemory.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPlane.h"

#include "tests/engine/core/EngineTestScope.h"

#include <string>

namespace
{
using ViewerStringsTest = EngineTest;

std::string Take(char* line)
{
    std::string text = line != nullptr ? line : "<null>";
    NiFree(line);
    return text;
}

TEST_F(ViewerStringsTest, EachFormPrintsItsValue)
{
    NiMatrix3 identity;
    identity.MakeIdentity();
    const std::pair<std::string, std::string> cases[] = {
        {Take(NiGetViewerHeaderString("NiNode")), "--- NiNode ---"},
        {Take(NiGetViewerString("on", true)), "on = true"},
        {Take(NiGetViewerString("off", false)), "off = false"},
        {Take(NiGetViewerCharString("c", 'x')), "c = x"},
        {Take(NiGetViewerByteString("b", uint8_t{200})), "b = 200"},
        {Take(NiGetViewerUpdateSkipString(int16_t{-3})), "Update Skip = -3"},
        {Take(NiGetViewerString("u16", uint16_t{65535})), "u16 = 65535"},
        {Take(NiGetViewerString("i32", int32_t{-2147483647 - 1})), "i32 = -2147483648"},
        {Take(NiGetViewerString("u32", uint32_t{4294967295u})), "u32 = 4294967295"},
        {Take(NiGetViewerString("f", 0.5f)), "f = 0.5"},
        {Take(NiGetViewerString("s", "text")), "s = text"},
        {Take(NiGetViewerString("s", static_cast<const char*>(nullptr))), "s = NULL"},
        {Take(NiGetViewerString("p", NiPoint3(1.0f, -2.0f, 0.25f))), "p = (1,-2,0.25)"},
        {Take(NiGetViewerString("m", identity)), "m = ((1,0,0),(0,1,0),(0,0,1))"},
        {Take(NiGetViewerString("c", NiColor(1.0f, 0.5f, 0.0f))), "c = (1.000,0.500,0.000)"},
        {Take(NiGetViewerString("c", NiColorA(1.0f, 0.5f, 0.0f, 0.25f))), "c = (1.000,0.500,0.000,0.250)"},
        {Take(NiGetViewerString("b", NiBound(NiPoint3(1.0f, 2.0f, 3.0f), 4.0f))), "b = (1, 2, 3) , 4"},
        {Take(NiGetViewerString("plane", NiPlane(NiPoint3(0.0f, 1.0f, 0.0f), 2.0f))), "(0,1,0), 2"},
    };
    for (const auto& [actual, expected] : cases)
    {
        EXPECT_EQ(actual, expected);
    }
    const std::string pointer = Take(NiGetViewerString("ptr", static_cast<const void*>(&identity)));
    EXPECT_EQ(pointer.rfind("ptr = 0x", 0), 0u);
}

TEST_F(ViewerStringsTest, AddingToAMissingArrayFreesTheLine)
{
    NiAddViewerString(nullptr, NiGetViewerHeaderString("x"));
    NiViewerStringsArray strings;
    NiAddViewerString(&strings, NiGetViewerHeaderString("x"));
    NiAddViewerString(&strings, nullptr);
    ASSERT_EQ(strings.GetSize(), 1u);
    NiFree(strings.GetAt(0));
}
} // namespace
