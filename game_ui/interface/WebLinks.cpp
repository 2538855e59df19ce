// Allowed web links.
#include "game_ui/interface/WebLinks.h"

#include "game_ui/interface/InterfaceShell.h"
#include "platform/system/OpenUrl.h"

namespace qm_interface
{
namespace
{
std::function<bool(const std::string&)>& WebLinkOpener()
{
    static std::function<bool(const std::string&)> opener;
    return opener;
}
} // namespace

bool IsAllowedUrl(const std::string& url, const std::vector<std::string>& allowedHosts)
{
    static const char* const kSchemes[] = {"http://", "https://"};
    for (const std::string& host : allowedHosts)
    {
        if (host.empty())
            continue;
        for (const char* scheme : kSchemes)
        {
            const std::string site = std::string(scheme) + host;
            if (url == site || url.rfind(site + "/", 0) == 0)
                return true;
        }
    }
    return false;
}

std::vector<std::string> SplitWebHostList(const std::string& list)
{
    std::vector<std::string> hosts;
    std::string host;
    for (const char c : list)
    {
        if (c == ',' || c == ' ' || c == '\t')
        {
            if (!host.empty())
                hosts.push_back(host);
            host.clear();
        }
        else
        {
            host.push_back(c);
        }
    }
    if (!host.empty())
        hosts.push_back(host);
    return hosts;
}

bool OpenAllowedWebLink(const std::string& url)
{
    if (!IsAllowedUrl(url, GetService<IInterfaceSettings>().GetAllowedWebHosts()))
        return false;
    const auto& opener = WebLinkOpener();
    return opener ? opener(url) : plat::OpenUrl(url);
}

void SetWebLinkOpener(std::function<bool(const std::string&)> opener)
{
    WebLinkOpener() = std::move(opener);
}
} // namespace qm_interface
