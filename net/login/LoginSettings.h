// The login road's settings: the two built-in login endpoints, the internal endpoint of
// "gointernal", and the "Login" section values the road writes. The user settings record fills
// and saves them; until then they hold these defaults.
#pragma once

#include <cstdint>
#include <string>

struct LoginSettings
{
    // Dotted IPv4 texts, resolved when a login starts. Loopback by default, where the test
    // shard listens.
    std::string builtInEndpoints[2] = {"127.0.0.1", "127.0.0.1"};
    std::string internalEndpoint = "127.0.0.1";
    uint16_t internalPort = 7775;
    // The "Login" section: "LastUserName", "LastShard", "LastCharacter".
    std::string lastUserName;
    int32_t lastShard = 0;
    int32_t lastCharacter = 0;
};

LoginSettings& GetLoginSettings();
