// A node that decides whether the blended objects of its subtree are sorted before drawing.
#pragma once

#include "engine/core/NiNode.h"

class NiSortAdjustNode : public NiNode
{
    NiDeclareRTTI;

public:
    enum SortingMode : int32_t
    {
        SORTING_INHERIT = 0,
        SORTING_OFF = 1,
    };

    NiSortAdjustNode() = default;

    void SetSortingMode(int32_t mode) { m_eSortingMode = mode; }
    int32_t GetSortingMode() const { return m_eSortingMode; }
    // The culling step's mark on each object the subtree appended to the visible array: never
    // sort with SORTING_OFF, cleared otherwise.
    void AdjustSorting(NiAVObject* const* appended, uint32_t count) const;
    // Culls as a plain node, then marks every object the subtree appended to the visible array.
    void OnVisible(NiCullingProcess& culler) override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;

    // Files before 20.0.0.4 carry one unused link after the mode.
    static constexpr uint32_t kFirstVersionWithoutAccumulatorLink = 0x14000004;

protected:
    void CopyMembers(NiSortAdjustNode* dest, NiCloningProcess& cloning);

private:
    int32_t m_eSortingMode = SORTING_INHERIT;
};

NiSmartPointer(NiSortAdjustNode);
