// An IPv4 address and port in host byte order (first dotted part in the top byte), and the
// text-to-address resolver of the login endpoints.
#pragma once

#include <cstdint>

struct SocketAddress
{
    uint32_t address = 0; // 0 means any local interface when binding
    uint16_t port = 0;
};

// Dotted quad directly (each part cut to its low 8 bits, trailing text ignored), otherwise a
// blocking name lookup. 0 on failure.
uint32_t ResolveAddress(const char* host);
