// Fuzz target for the login-server files: the input is the XML text, read from memory, then
// every choice the list offers runs over what was read.
#include "net/login/LoginConfig.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;
    LoginConfig config;
    if (!config.ParseText(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    for (const std::string& title : config.GetServerTitles())
    {
        // Only dotted names: a host name would start a blocking lookup per input.
        const std::string& name = config.GetServers().at(title).name;
        if (name.find_first_not_of("0123456789.") == std::string::npos)
            config.SetLoginServerByTitle(title);
    }
    for (size_t i = 0; i < config.GetLogins().size() && i < 8; ++i)
    {
        auto credential = config.GetCredentials().find(config.GetLogins()[i].credential);
        if (credential == config.GetCredentials().end())
            continue;
        auto server = config.GetServers().find(credential->second.server);
        if (server == config.GetServers().end() ||
            server->second.name.find_first_not_of("0123456789.") == std::string::npos)
            config.SelectLogin(i);
    }
    return 0;
}
