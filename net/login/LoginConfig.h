// The optional list of login servers, credentials and saved logins ("LoginServersDefault.xml",
// then "LoginServersUser.xml"), from which one login info record is chosen. Nothing creates
// the object at start-up, so the login always uses its built-in endpoints.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TiXmlDocument;
class LuaScriptHost;
struct lua_State;

struct LoginServerEntry
{
    std::string title;
    std::string name;
    uint16_t port = 0;
    bool standalone = false;
};

struct LoginCredentialEntry
{
    std::string title;
    std::string server;
    std::string account;
    std::string password;
};

struct LoginEntry
{
    std::string title;
    std::string credential;
    std::string character;
};

struct LoginInfo
{
    std::string account;
    std::string password;
    bool standalone = false;
    uint32_t address = 0; // IPv4, host byte order
    uint16_t port = 0;
};

class LoginConfig
{
public:
    LoginConfig() = default;
    // Passwords are wiped before their memory is given back.
    ~LoginConfig();
    LoginConfig(const LoginConfig&) = delete;
    LoginConfig& operator=(const LoginConfig&) = delete;

    // Reads both files from the working folder (names matched without regard to case).
    void Load();
    bool LoadFile(const std::string& fileName);
    bool Parse(const TiXmlDocument& document);
    // Parses XML text held in memory; false when it does not parse or has no element.
    bool ParseText(const std::string& text);

    bool SetInfoForLogin(const LoginServerEntry& entry);
    bool SetLoginServerByTitle(const std::string& title);
    bool SetLoginServerByKind(bool normalWanted, bool standaloneWanted);
    bool SelectLogin(size_t index);
    bool SelectLastLogin();

    const LoginInfo& GetInfo() const { return m_info; }
    // Titles in the server map's order (sorted by title), each once.
    std::vector<std::string> GetServerTitles() const;
    const std::map<std::string, LoginServerEntry>& GetServers() const { return m_servers; }
    const std::map<std::string, LoginCredentialEntry>& GetCredentials() const { return m_credentials; }
    const std::vector<LoginEntry>& GetLogins() const { return m_logins; }

private:
    void ReadLoginServers(const void* configElement);
    void ReadLoginCredentials(const void* configElement);
    void ReadLogins(const void* configElement);

    std::map<std::string, LoginServerEntry> m_servers;
    std::map<std::string, LoginCredentialEntry> m_credentials;
    std::vector<LoginEntry> m_logins;
    LoginInfo m_info;
};

// The one configuration, or null (the start).
LoginConfig* GetLoginConfig();
// Installs the configuration (owned; null destroys it).
void SetLoginConfig(LoginConfig* config);
// Destroys the configuration when there is one (the shutdown).
void DestroyLoginConfig();

// Lua: GetLoginServers() and SetLoginServer(title).
void RegisterLoginConfigFunctions(LuaScriptHost& host);
int GetLoginServers(lua_State* state);
int SetLoginServer(lua_State* state);
