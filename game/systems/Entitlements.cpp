// The entitlement mask; main thread only.
#include "game/systems/Entitlements.h"

namespace
{

uint32_t s_mask = 0;

} // namespace

void Entitlements::SetMask(uint32_t mask)
{
    s_mask = mask;
}

uint32_t Entitlements::GetMask()
{
    return s_mask;
}

void Entitlements::Grant(uint32_t bits)
{
    s_mask |= bits;
}

void Entitlements::Revoke(uint32_t bits)
{
    s_mask &= ~bits;
}

bool Entitlements::Has(uint32_t bits)
{
    return bits == 0 || (bits & s_mask) != 0;
}
