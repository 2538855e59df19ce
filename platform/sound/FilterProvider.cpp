// The named filter providers and the capture provider's properties.
#include "platform/sound/FilterProvider.h"

#include <algorithm>
#include <cstring>

namespace plat::sound
{
namespace
{

// Longest capture file name taken.
constexpr size_t kMaxFileName = 500;

FilterProvider g_delayProvider(ProviderKind::Delay, "Delay Filter");
FilterProvider g_lowPassProvider(ProviderKind::LowPass, "LowPass Filter");
FilterProvider g_highPassProvider(ProviderKind::HighPass, "HighPass Filter");
FilterProvider g_parametricProvider(ProviderKind::ParametricEq, "Parametric EQ Filter");
FilterProvider g_captureProvider(ProviderKind::Capture, "Capture Filter");

FilterProvider* const g_filterProviders[] = {&g_delayProvider, &g_lowPassProvider, &g_highPassProvider,
                                             &g_parametricProvider, &g_captureProvider};

} // namespace

FilterProvider* FilterProvider::Find(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (FilterProvider* provider : g_filterProviders)
    {
        if (std::strcmp(provider->m_name, name) == 0)
        {
            return provider;
        }
    }
    return nullptr;
}

bool FilterProvider::Property(const char* name, void* before, const void* value, void* after)
{
    if (m_kind != ProviderKind::Capture || name == nullptr)
    {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (std::strcmp(name, "Filename") == 0)
    {
        if (value != nullptr)
        {
            const char* text = static_cast<const char*>(value);
            m_fileName.assign(text, strnlen(text, kMaxFileName));
            // The callers name files the Windows way.
            std::replace(m_fileName.begin(), m_fileName.end(), '\\', '/');
        }
        return true;
    }
    if (std::strcmp(name, "Enabled") == 0)
    {
        if (before != nullptr)
        {
            std::memcpy(before, &m_enabled, sizeof(m_enabled));
        }
        if (value != nullptr)
        {
            std::memcpy(&m_enabled, value, sizeof(m_enabled));
        }
        if (after != nullptr)
        {
            std::memcpy(after, &m_enabled, sizeof(m_enabled));
        }
        return true;
    }
    return false;
}

std::string FilterProvider::CaptureTarget() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_enabled != 0 ? m_fileName : std::string();
}

} // namespace plat::sound
