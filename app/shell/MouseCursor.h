// The application's hardware mouse cursor: a show count, client-relative positions, and the
// cursor kind and direction that choose its image.
#pragma once

#include <cstdint>

class MouseCursor
{
public:
    static constexpr int kKindNone = 11;
    static constexpr int kInitialDirection = 6;

    MouseCursor() = default;
    virtual ~MouseCursor();
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;

    // One show or hide request; returns the display count of the system cursor.
    int Show(bool show);
    void SetPosition(int x, int y);
    void GetPosition(int& x, int& y) const;
    void SetClientRelative(bool clientRelative) { m_clientRelative = clientRelative; }
    // Applies a kind; the same kind again does nothing unless forced.
    void SetKind(int kind, bool force);
    // Records a direction (0-8); the image follows only while the kind is 0.
    void SetDirection(int direction);

    int GetShowCount() const { return m_showCount; }
    bool IsClientRelative() const { return m_clientRelative; }
    int GetKind() const { return m_kind; }
    int GetDirection() const { return m_direction; }
    // The cursor resource last applied (0 for none), -1 before any.
    int GetAppliedResource() const { return m_appliedResource; }

    // The cursor resource of a kind and direction; 0 means no cursor.
    static int ResourceFor(int kind, int direction);

private:
    void Apply();

    int m_showCount = 0;
    bool m_clientRelative = false;
    int m_kind = kKindNone;
    int m_direction = kInitialDirection;
    int m_appliedResource = -1;
};
