// Starting the desktop's web-link opener.
#include "platform/system/OpenUrl.h"

#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace plat
{

namespace
{
std::mutex s_childrenMutex;
std::vector<pid_t> s_children;

// Openers started earlier are collected once they end, so none lingers as a zombie for long.
void ReapFinishedChildren()
{
    for (auto child = s_children.begin(); child != s_children.end();)
    {
        int status = 0;
        if (waitpid(*child, &status, WNOHANG) != 0)
        {
            child = s_children.erase(child);
        }
        else
        {
            ++child;
        }
    }
}

bool IsPlainArgument(const std::string& url)
{
    if (url.empty() || url[0] == '-')
    {
        return false;
    }
    for (const char c : url)
    {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
        {
            return false;
        }
    }
    return true;
}
} // namespace

bool OpenUrl(const std::string& url, const char* opener)
{
    if (opener == nullptr || *opener == '\0' || !IsPlainArgument(url))
    {
        return false;
    }
    std::string program(opener);
    std::string argument(url);
    char* const argv[] = {program.data(), argument.data(), nullptr};
    const std::lock_guard<std::mutex> lock(s_childrenMutex);
    ReapFinishedChildren();
    pid_t child = 0;
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0)
    {
        return false;
    }
    s_children.push_back(child);
    return true;
}

} // namespace plat
