// The shader base's neutral answers.
#include "engine/core/NiShader.h"

const NiRTTI NiShader::ms_RTTI("NiShader", nullptr);

bool NiShader::SetupGeometry(NiGeometry* /*geometry*/)
{
    return true;
}

bool NiShader::SetApplyPropertyState(bool /*apply*/)
{
    return false;
}
