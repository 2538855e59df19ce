// Extra data holding a four-component vector.
#pragma once

#include "engine/core/NiExtraData.h"

class NiVectorExtraData : public NiExtraData
{
    NiDeclareRTTI;

public:
    NiVectorExtraData() = default;
    explicit NiVectorExtraData(const float value[4]) { SetValue(value); }
    NiVectorExtraData(float x, float y, float z) { SetValue(x, y, z); }

    const float* GetValue() const { return m_afVector; }
    void SetValue(const float value[4])
    {
        for (int i = 0; i < 4; ++i)
            m_afVector[i] = value[i];
    }
    // Sets x, y and z; w stays.
    void SetValue(float x, float y, float z)
    {
        m_afVector[0] = x;
        m_afVector[1] = y;
        m_afVector[2] = z;
    }

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    float m_afVector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

NiSmartPointer(NiVectorExtraData);
