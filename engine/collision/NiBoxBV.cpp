// The oriented-box volume.
#include "engine/collision/NiBoxBV.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiTransform.h"

void NiBoxBV::LoadBinary(NiStream& stream)
{
    m_kBox.LoadBinary(stream);
}

void NiBoxBV::SaveBinary(NiStream& stream) const
{
    NiBoundingVolume::SaveBinary(stream);
    m_kBox.SaveBinary(stream);
}

void NiBoxBV::UpdateWorldData(const NiBoundingVolume& model, const NiTransform& world)
{
    if (model.Type() != BOX_BV)
    {
        return;
    }
    const NiBox& box = static_cast<const NiBoxBV&>(model).m_kBox;
    m_kBox.m_kCenter = (world.m_Rotate * box.m_kCenter) * world.m_fScale + world.m_Translate;
    for (int i = 0; i < 3; ++i)
    {
        m_kBox.m_akAxis[i] = world.m_Rotate * box.m_akAxis[i];
        m_kBox.m_afExtent[i] = world.m_fScale * box.m_afExtent[i];
    }
}

NiBoundingVolume* NiBoxBV::Create() const
{
    return new NiBoxBV;
}

NiBoundingVolume* NiBoxBV::Clone() const
{
    return new NiBoxBV(m_kBox);
}

void NiBoxBV::Copy(const NiBoundingVolume& other)
{
    if (other.Type() == BOX_BV)
    {
        m_kBox = static_cast<const NiBoxBV&>(other).m_kBox;
    }
}

bool NiBoxBV::IsEqual(const NiBoundingVolume& other) const
{
    return other.Type() == BOX_BV && m_kBox == static_cast<const NiBoxBV&>(other).m_kBox;
}

void NiBoxBV::AddViewerStrings(const char* name, NiViewerStringsArray* strings) const
{
    NiAddViewerString(strings, NiGetViewerString(name, "BOX_BV"));
}
