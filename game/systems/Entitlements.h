// The account features the server enabled (0xB9), one bit each; 0 until the server sends them.
#pragma once

#include <cstdint>

class Entitlements
{
public:
    static void SetMask(uint32_t mask);
    static uint32_t GetMask();
    static void Grant(uint32_t bits);
    static void Revoke(uint32_t bits);
    // A requirement of 0 is always met; otherwise any one shared bit is enough.
    static bool Has(uint32_t bits);
};
