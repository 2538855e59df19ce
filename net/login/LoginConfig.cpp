// Login-server list: the two XML files, the choice of a login info record and its Lua functions.
#include "net/login/LoginConfig.h"

#include "net/core/SocketAddress.h"
#include "net/login/LoginHost.h"
#include "platform/system/CaselessPath.h"
#include "script/LuaScriptHost.h"

#include <lua.h>
#include <tinyxml.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

namespace
{
std::unique_ptr<LoginConfig> g_config;

void ConfigLog(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    GetService<ILoginHost>().WriteLog(line);
}

void Wipe(std::string& text)
{
    volatile char* bytes = text.data();
    for (size_t i = 0; i < text.size(); ++i)
        bytes[i] = 0;
    text.clear();
}

void ReadText(const TiXmlElement& element, const char* name, std::string& out)
{
    if (const char* value = element.Attribute(name))
        out = value;
}

bool ReadFlag(const char* text)
{
    return text != nullptr &&
           (strcasecmp(text, "true") == 0 || strcasecmp(text, "yes") == 0 || strcmp(text, "1") == 0);
}

const TiXmlElement* AsElement(const void* element)
{
    return static_cast<const TiXmlElement*>(element);
}
} // namespace

LoginConfig::~LoginConfig()
{
    for (auto& [title, credential] : m_credentials)
        Wipe(credential.password);
    Wipe(m_info.password);
}

void LoginConfig::Load()
{
    Wipe(m_info.account);
    Wipe(m_info.password);
    m_info.standalone = false;
    LoadFile("LoginServersDefault.xml");
    LoadFile("LoginServersUser.xml");
}

bool LoginConfig::LoadFile(const std::string& fileName)
{
    std::string path;
    if (!plat::ResolveCaselessPath(fileName, path, false))
        return false;
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str()))
        return false;
    Parse(document);
    return true;
}

bool LoginConfig::ParseText(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (document.Error())
        return false;
    return Parse(document);
}

bool LoginConfig::Parse(const TiXmlDocument& document)
{
    const TiXmlElement* first = document.FirstChildElement();
    if (first == nullptr)
        return false;
    const TiXmlElement* config =
        first->ValueStr() == "LoginConfig" ? first : first->FirstChildElement("LoginConfig");
    if (config != nullptr)
    {
        ReadLoginServers(config);
        ReadLoginCredentials(config);
        ReadLogins(config);
    }
    return true;
}

void LoginConfig::ReadLoginServers(const void* configElement)
{
    for (const TiXmlElement* e = AsElement(configElement)->FirstChildElement("LoginServer"); e != nullptr;
         e = e->NextSiblingElement("LoginServer"))
    {
        LoginServerEntry entry;
        ReadText(*e, "title", entry.title);
        ReadText(*e, "name", entry.name);
        if (const char* port = e->Attribute("port"))
            entry.port = static_cast<uint16_t>(std::strtoul(port, nullptr, 10));
        entry.standalone = ReadFlag(e->Attribute("standalone"));
        m_servers[entry.title] = entry;
    }
}

void LoginConfig::ReadLoginCredentials(const void* configElement)
{
    for (const TiXmlElement* e = AsElement(configElement)->FirstChildElement("LoginCredential"); e != nullptr;
         e = e->NextSiblingElement("LoginCredential"))
    {
        LoginCredentialEntry entry;
        ReadText(*e, "title", entry.title);
        ReadText(*e, "server", entry.server);
        ReadText(*e, "account", entry.account);
        ReadText(*e, "password", entry.password);
        auto found = m_credentials.find(entry.title);
        if (found != m_credentials.end())
            Wipe(found->second.password);
        m_credentials[entry.title] = std::move(entry);
    }
}

void LoginConfig::ReadLogins(const void* configElement)
{
    for (const TiXmlElement* e = AsElement(configElement)->FirstChildElement("Login"); e != nullptr;
         e = e->NextSiblingElement("Login"))
    {
        LoginEntry entry;
        ReadText(*e, "title", entry.title);
        ReadText(*e, "credential", entry.credential);
        ReadText(*e, "character", entry.character);
        m_logins.push_back(entry);
    }
}

bool LoginConfig::SetInfoForLogin(const LoginServerEntry& entry)
{
    if (entry.title.empty() || entry.name.empty() || entry.port == 0)
    {
        ConfigLog("LoginConfig::SetInfoForLogin: Error: loginserver entry found is not valid\n");
        return false;
    }
    const uint32_t address = ResolveAddress(entry.name.c_str());
    if (address == 0)
    {
        ConfigLog("LoginConfig::SetInfoForLogin: Error! DNS lookup failed for loginserver \"%s\"\n",
                  entry.name.c_str());
        return false;
    }
    ConfigLog("LoginConfig::SetInfoForLogin: Setting Login info for normal login, via %s port %u \n",
              entry.name.c_str(), unsigned{entry.port});
    m_info.address = address;
    m_info.port = entry.port;
    Wipe(m_info.account);
    Wipe(m_info.password);
    m_info.standalone = entry.standalone;
    return true;
}

bool LoginConfig::SetLoginServerByTitle(const std::string& title)
{
    auto found = m_servers.find(title);
    if (found == m_servers.end())
        return false;
    // The choice succeeds only when the entry could be used.
    return SetInfoForLogin(found->second);
}

bool LoginConfig::SetLoginServerByKind(bool normalWanted, bool standaloneWanted)
{
    for (const auto& [title, entry] : m_servers)
    {
        if ((entry.standalone && standaloneWanted) || (!entry.standalone && normalWanted))
            return SetInfoForLogin(entry);
    }
    return SetInfoForLogin(LoginServerEntry());
}

bool LoginConfig::SelectLogin(size_t index)
{
    if (index >= m_logins.size())
        return false;
    auto credential = m_credentials.find(m_logins[index].credential);
    if (credential == m_credentials.end())
        return false;
    auto server = m_servers.find(credential->second.server);
    if (server == m_servers.end())
        return false;
    const uint32_t address = ResolveAddress(server->second.name.c_str());
    if (address == 0)
        return false;
    m_info.address = address;
    m_info.port = server->second.port;
    m_info.account = credential->second.account;
    Wipe(m_info.password);
    m_info.password = credential->second.password;
    m_info.standalone = server->second.standalone;
    return true;
}

bool LoginConfig::SelectLastLogin()
{
    return !m_logins.empty() && SelectLogin(m_logins.size() - 1);
}

std::vector<std::string> LoginConfig::GetServerTitles() const
{
    std::vector<std::string> titles;
    for (const auto& [title, entry] : m_servers)
        titles.push_back(title);
    return titles;
}

LoginConfig* GetLoginConfig()
{
    return g_config.get();
}

void SetLoginConfig(LoginConfig* config)
{
    g_config.reset(config);
}

void DestroyLoginConfig()
{
    g_config.reset();
}

void RegisterLoginConfigFunctions(LuaScriptHost& host)
{
    host.RegisterFunction("GetLoginServers", &GetLoginServers);
    host.RegisterFunction("SetLoginServer", &SetLoginServer);
}

int GetLoginServers(lua_State* state)
{
    LoginConfig* config = GetLoginConfig();
    if (config == nullptr)
        return 0;
    lua_newtable(state);
    int index = 1;
    for (const std::string& title : config->GetServerTitles())
    {
        lua_pushlstring(state, title.data(), title.size());
        lua_rawseti(state, -2, index++);
    }
    return 1;
}

int SetLoginServer(lua_State* state)
{
    LoginConfig* config = GetLoginConfig();
    if (config == nullptr)
        return 0;
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    if (host == nullptr)
        return 0;
    LuaData argument(LuaData::kString);
    if (lua_gettop(state) != 1)
    {
        host->ReportInvalidParameters(state, &SetLoginServer, lua_gettop(state), &argument, 1);
        return 0;
    }
    if (!host->GetParameters(state, &SetLoginServer, 1, &argument))
        return 0;
    if (GetService<ILoginHost>().IsInPlayState())
        return 0;
    config->SetLoginServerByTitle(std::string(argument.GetString()));
    return 0;
}
