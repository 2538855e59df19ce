// Fragment-name look-up of the stand-in node library.
#include "engine/materials/NiMaterialNodeLibrary.h"

bool NiMaterialNodeLibrary::HasFragment(const char* name) const
{
    for (const NiFixedString& fragment : m_kFragments)
    {
        if (fragment == name)
        {
            return true;
        }
    }
    return false;
}
