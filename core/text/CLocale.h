// The "C" locale for number parsing and printing, whatever locale the process has set.
#pragma once

#include <locale.h>

// The process-wide "C" locale object (null only if the C library cannot make one).
locale_t GetCLocale();

// Makes the calling thread print and parse numbers in the "C" locale for the scope's lifetime.
class ScopedCLocale
{
public:
    ScopedCLocale();
    ~ScopedCLocale();
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_previous;
};
