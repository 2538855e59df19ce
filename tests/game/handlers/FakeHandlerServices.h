// Recorders for the handlers' shell, interface and world-viewer services, installed for the
// lifetime of the object.
#pragma once

#include "game/handlers/GenericGump2MessageHandler.h"
#include "game/handlers/HandlerServices.h"
#include "tests/support/ScopedServices.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class FakeHandlerServices final : public IHandlerShell, public IHandlerInterface, public IHandlerWorldViewer
{
public:
    FakeHandlerServices() = default;
    FakeHandlerServices(const FakeHandlerServices&) = delete;
    FakeHandlerServices& operator=(const FakeHandlerServices&) = delete;

    bool IsInPlayState() override { return inPlay; }
    int32_t GetCursorKind() override { return cursorKind; }
    void DispatchEvent(uint32_t eventId) override { events.push_back(eventId); }
    ChatFilterSettings GetChatFilters() override { return chatFilters; }
    std::string GetChatChannel() override { return chatChannel; }
    bool IsPartyInvitePopUpEnabled() override { return partyInvitePopUp; }
    void AddEventHandler(uint32_t eventId, BaseProcessorObj*) override
    {
        subscribedEvents.push_back(eventId);
    }
    bool OpenWebLink(const std::string& url) override
    {
        openedLinks.push_back(url);
        return true;
    }

    void ClosePaperdollWindow(uint32_t serial) override
    {
        log.push_back("close paperdoll " + std::to_string(serial));
    }
    void NotifyHealthBarMobileGone(uint32_t serial) override
    {
        log.push_back("health bar gone " + std::to_string(serial));
    }
    void CloseOverheadTextWindow(uint32_t serial) override
    {
        log.push_back("close overhead " + std::to_string(serial));
    }
    void ShowTrackingPointer(uint32_t id) override { log.push_back("show arrow " + std::to_string(id)); }
    void RemoveTrackingPointer(uint32_t id) override { log.push_back("remove arrow " + std::to_string(id)); }
    void AddChatText(const std::u16string& name, int32_t sourceId, int32_t channel, uint32_t colour,
                     bool alwaysShow, const std::u16string& text, uint32_t textId) override
    {
        chat.push_back({name, sourceId, channel, colour, alwaysShow, text, textId});
    }
    void AddChatTextFromTid(uint32_t textId, int32_t channel) override
    {
        log.push_back("chat tid " + std::to_string(textId) + " on " + std::to_string(channel));
    }
    void GetScreenMetrics(float& width, float& height, float& scale) override
    {
        width = screenWidth;
        height = screenHeight;
        scale = uiScale;
    }

    bool FindItemPropertiesName(uint64_t id, std::u16string& name) override
    {
        const auto found = itemNames.find(id);
        if (found == itemNames.end())
            return false;
        name = found->second;
        return true;
    }
    void RefreshPartyHealthBars() override { log.push_back("refresh party health bars"); }
    void QueueInterfaceEvent(uint32_t eventId) override { queued.push_back(eventId); }
    bool FindNumberedWindow(const char* templateName, int32_t number) override
    {
        return windows.count(WindowName(templateName, number)) != 0;
    }
    bool CreateNumberedWindow(const char* templateName, int32_t number) override
    {
        if (!windowsCanBeMade)
            return false;
        windows.insert(WindowName(templateName, number));
        log.push_back("create " + WindowName(templateName, number));
        return true;
    }
    void DestroyNumberedWindow(const char* templateName, int32_t number) override
    {
        windows.erase(WindowName(templateName, number));
        log.push_back("destroy " + WindowName(templateName, number));
    }
    void ShowNumberedWindow(const char* templateName, int32_t number) override
    {
        log.push_back("show " + WindowName(templateName, number));
    }
    void OpenPaperdollWindow(uint32_t serial, const std::string& title, uint8_t flags) override
    {
        log.push_back("paperdoll " + std::to_string(serial) + " '" + title + "' " + std::to_string(flags));
    }
    static std::string WindowName(const char* templateName, int32_t number)
    {
        return std::string(templateName) + "_" + std::to_string(number);
    }
    bool IsAllowedWebLink(const std::string& url) override { return IsWebLinkOnHostList(url, allowedHosts); }
    void DestroyWindowByName(const std::string& name) override { log.push_back("destroy window " + name); }

    // A top-down camera: screen x follows world x, screen y follows world z (north is up).
    bool WorldPtToScreenPt(float x, float, float z, float& screenX, float& screenY) override
    {
        screenX = 0.5f + (x - centreX) / viewCells;
        screenY = 0.5f + (z + centreY) / viewCells;
        return screenX >= 0.0f && screenX <= 1.0f && screenY >= 0.0f && screenY <= 1.0f;
    }
    void GetViewport(float& left, float& right, float& top, float& bottom) override
    {
        left = 0.0f;
        right = 1.0f;
        top = 1.0f;
        bottom = 0.0f;
    }

    struct ChatLine
    {
        std::u16string name;
        int32_t sourceId;
        int32_t channel;
        uint32_t colour;
        bool alwaysShow;
        std::u16string text;
        uint32_t textId;
    };

    bool inPlay = true;
    std::vector<ChatLine> chat;
    int32_t cursorKind = 0;
    float screenWidth = 800.0f;
    float screenHeight = 600.0f;
    float uiScale = 1.0f;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float viewCells = 20.0f;
    std::vector<std::string> log;
    std::vector<uint32_t> events;
    ChatFilterSettings chatFilters;
    std::string chatChannel = "Help";
    bool partyInvitePopUp = true;
    std::map<uint64_t, std::u16string> itemNames;
    std::vector<uint32_t> queued;
    std::set<std::string> windows;
    bool windowsCanBeMade = true;
    std::vector<uint32_t> subscribedEvents;
    std::vector<std::string> openedLinks;
    std::vector<std::string> allowedHosts;

private:
    ScopedServices<IHandlerShell, IHandlerInterface, IHandlerWorldViewer> m_slots{*this};
};
