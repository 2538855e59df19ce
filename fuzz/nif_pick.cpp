// Fuzz target: scene files loaded from memory and picked: every loaded scene object is updated and
// a few rays are cast into it with every option, over whatever geometry, strips, switch nodes and
// index lists the file holds.
#include "engine/collision/NiPick.h"
#include "engine/core/NiAVObject.h"
#include "fuzz/SceneFileFuzz.h"

#include <cstddef>
#include <cstdint>

namespace
{
void Exercise(NiObject* object)
{
    NiAVObject* root = NiDynamicCast(NiAVObject, object);
    if (root == nullptr)
    {
        return;
    }
    root->Update(0.0f);
    NiPick pick;
    pick.SetPickRoot(root);
    pick.m_bWantTexCoord = true;
    pick.m_bWantNormal = true;
    pick.m_bWantColor = true;
    const NiPoint3 centre = root->GetWorldBound().GetCenter();
    const NiPoint3 directions[] = {NiPoint3(0, 0, -1), NiPoint3(1, 0, 0), NiPoint3(0.3f, -0.4f, 0.5f)};
    for (int pass = 0; pass < 4; ++pass)
    {
        pick.m_bFrontFacesOnly = (pass & 1) == 0;
        pick.m_eTest = pass < 2 ? NiPick::TEST_TRIANGLES : NiPick::TEST_BOUNDS;
        pick.m_eGather = pass == 3 ? NiPick::GATHER_FIRST : NiPick::GATHER_ALL;
        pick.SetWantVertexNormal(pass == 1);
        for (const NiPoint3& direction : directions)
        {
            pick.PickObjects(centre - direction * 100.0f, direction);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return FuzzSceneFile(data, size, Exercise);
}
