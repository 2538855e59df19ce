// What the depth-only and shadow-map shaders share: declarations by bones per vertex and by
// variant (1 with a texture-coordinate set for alpha), the alpha-property test functions as
// comparison functions, and the alpha handling that lets only opaque enough texels write depth.
#pragma once

#include "render/shaderlib/CorvelProgramShader.h"

class CorvelDepthShader : public CorvelProgramShader
{
public:
    ~CorvelDepthShader() override;

    uint32_t GetVariant() const { return m_uiVariant; }
    // The comparison function (D3DCMP) of an alpha-property test function; ALWAYS past the table.
    uint32_t GetTestFunction(uint32_t alphaTest) const
    {
        return alphaTest < 8 ? m_auiTestFunctions[alphaTest] : 8;
    }
    uint32_t SelectDeclaration(NiGeometry* geometry,
                               const NiSkinPartition::Partition* partition) const override;

protected:
    CorvelDepthShader(const char* name, bool withNormals);

    void DescribeDeclaration(uint32_t index, std::vector<DeclarationEntry>& entries) const override;
    // The alpha sampler, NEED_ALPHA in both programs, the variant and the alpha-test states.
    void SetAlphaHandling(const NiPropertyState* propertyState);

    uint32_t m_uiVariant = 0;
    uint32_t m_auiTestFunctions[8];
    bool m_bWithNormals;
};
