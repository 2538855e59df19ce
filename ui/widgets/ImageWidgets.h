// The animated image (frames of a texture shown in order, 1/fps seconds each, once, in a loop or
// back and forth), the circle image (a texture drawn as a filled circle sector, clockwise from
// the top) and the rendered image (a render target of its own, cleared to its background colour;
// what a rendered-texture scene draws into it is that scene's business).
#pragma once

#include "ui/core/Window.h"

#include <string>
#include <vector>

namespace CorvUi
{
class AnimatedImageDef;
class CircleImageDef;
class RenderedImageDef;

class AnimatedImage : public Window
{
public:
    // `Window.AnimationType`.
    enum class Playback : int32_t
    {
        kOnce = 0,
        kLoop = 1,
        kPingPong = 2,
    };
    struct Frame
    {
        int32_t id = 0;
        float x = 0.0f;
        float y = 0.0f;
    };

    AnimatedImage(const AnimatedImageDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kAnimatedImage; }

    // Plays from the first frame.
    void StartAnimation(Playback playback);
    void StopAnimation() { m_playing = false; }
    bool IsPlaying() const { return m_playing; }
    float GetFrameTime() const { return m_frameTime; }
    // Index into the frame list of the frame shown (0 without frames).
    size_t GetFrameIndex() const { return m_frame; }
    const std::vector<Frame>& GetFrames() const { return m_frames; }

    void Update(float elapsedSeconds) override;
    void Draw(DrawList& list) override;

private:
    void Step();

    std::string m_texture;
    std::vector<Frame> m_frames;
    float m_frameTime = 1.0f;
    float m_width = 0.0f;
    float m_height = 0.0f;
    float m_textureScale = 1.0f;
    bool m_filtering = false;
    bool m_mirrored = false;
    Playback m_playback = Playback::kLoop;
    bool m_playing = false;
    size_t m_frame = 0;
    int32_t m_direction = 1;
    float m_elapsed = 0.0f;
};

class CircleImage : public Window
{
public:
    static constexpr float kRadiansPerDegree = 0.017453292f;

    CircleImage(const CircleImageDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kCircleImage; }

    // Degrees.
    void SetFillParams(float startAngle, float fillAngle);
    float GetStartAngle() const { return m_startAngle; }
    float GetFillAngle() const { return m_fillAngle; }
    int32_t GetSegments() const { return m_segments; }

    void Draw(DrawList& list) override;

private:
    std::string m_texture;
    std::string m_slice;
    bool m_hasCoords = false;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int32_t m_segments = 16;
    float m_startAngle = 0.0f;
    float m_fillAngle = 360.0f;
    float m_textureScale = 1.0f;
    bool m_filtering = false;
    bool m_mirrored = false;
};

class RenderedImage : public Window
{
public:
    RenderedImage(const RenderedImageDef& def, const WindowCreationInfo& info);
    WindowType GetTypeId() const override { return WindowType::kRenderedImage; }

    bool IsManualUpdate() const { return m_manual; }
    const UiColor& GetBackgroundColor() const { return m_background; }
    int32_t GetResolutionWidth() const { return m_resolutionWidth; }
    int32_t GetResolutionHeight() const { return m_resolutionHeight; }

    void Draw(DrawList& list) override;

private:
    bool m_manual = false;
    UiColor m_background{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_resolutionWidth = 256;
    int32_t m_resolutionHeight = 256;
};
} // namespace CorvUi
