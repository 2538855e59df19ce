// One "C" locale object for the whole process, switched in per thread with uselocale.
#include "core/text/CLocale.h"

locale_t GetCLocale()
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return cLocale;
}

ScopedCLocale::ScopedCLocale()
    : m_previous(GetCLocale() ? uselocale(GetCLocale()) : static_cast<locale_t>(nullptr))
{
}

ScopedCLocale::~ScopedCLocale()
{
    if (m_previous)
        uselocale(m_previous);
}
