// What a weapon-trail file describes: the ribbon's length, fade time and colour and its base,
// dark and detail textures.
#pragma once

#include <cstddef>
#include <string>

// One texture slot of a trail. A slot no file describes has no name, no cells, a rate of 0, no
// scroll and a factor of 1.
struct WeaponTrailTexture
{
    std::string m_kFileName;
    float m_fScrollU = 0.0f; // per second
    float m_fScrollV = 0.0f;
    float m_fFactorU = 1.0f;
    float m_fFactorV = 1.0f;
    int m_iRows = 0;
    int m_iColumns = 0;
    float m_fFrameRate = 0.0f; // cells per second
};

class WeaponTrailDefinition
{
public:
    // Reads the file whole through the file system (default lookup). A file that cannot be opened
    // or parsed leaves the definition as it is.
    void Read(const char* path);
    // The same over a file's text.
    void Parse(const char* text, size_t length);

    WeaponTrailTexture m_kBase;   // drawn with texture set 0, animated by its cells
    WeaponTrailTexture m_kDark;   // kept, not drawn
    WeaponTrailTexture m_kDetail; // drawn with texture set 1, moved and scaled
    // Vertex colour of the whole ribbon, 0 to 1; black and clear until a file is read.
    float m_fRed = 0.0f;
    float m_fGreen = 0.0f;
    float m_fBlue = 0.0f;
    float m_fAlpha = 0.0f;
    float m_fLength = 200.0f;   // world units over which the base texture runs once
    float m_fFadeTime = 200.0f; // seconds; 0.2 once a file without the value is read
};
