// Reads weapon-trail files: the trail element's attributes and its "Texture" children.
#include "effects/framework/WeaponTrailDefinition.h"

#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"

#include <strings.h>
#include <tinyxml.h>

#include <memory>
#include <vector>

namespace
{
constexpr float kTrailColourScale = 0.003921569f; // 1 / 255

void ReadTrailReal(const TiXmlElement& element, const char* name, float& value)
{
    double read = 0.0;
    if (element.QueryDoubleAttribute(name, &read) == TIXML_SUCCESS)
    {
        value = static_cast<float>(read);
    }
}

void ReadTrailInt(const TiXmlElement& element, const char* name, int& value)
{
    int read = 0;
    if (element.QueryIntAttribute(name, &read) == TIXML_SUCCESS)
    {
        value = read;
    }
}

float ReadTrailColour(const TiXmlElement& element, const char* name)
{
    int value = 255;
    ReadTrailInt(element, name, value);
    return static_cast<float>(value) * kTrailColourScale;
}

WeaponTrailTexture* TrailSlot(WeaponTrailDefinition& definition, const char* type)
{
    if (type == nullptr)
    {
        return nullptr;
    }
    if (strcasecmp(type, "base") == 0)
    {
        return &definition.m_kBase;
    }
    if (strcasecmp(type, "dark") == 0)
    {
        return &definition.m_kDark;
    }
    if (strcasecmp(type, "detail") == 0)
    {
        return &definition.m_kDetail;
    }
    return nullptr;
}
} // namespace

void WeaponTrailDefinition::Read(const char* path)
{
    if (path == nullptr)
    {
        return;
    }
    std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(path, FileSystem::kLookupDefault);
    if (!file)
    {
        return;
    }
    std::vector<char> text(static_cast<size_t>(file->GetSize64()));
    if (!text.empty())
    {
        file->Read(text.data(), 1, text.size());
    }
    Parse(text.data(), text.size());
}

void WeaponTrailDefinition::Parse(const char* text, size_t length)
{
    // TinyXML wants a terminated text; the bytes may hold anything.
    const std::string terminated(text == nullptr ? "" : std::string(text, length));
    TiXmlDocument document;
    document.Parse(terminated.c_str());
    if (document.Error())
    {
        return;
    }
    const TiXmlElement* trail = document.FirstChildElement();
    if (trail == nullptr)
    {
        return;
    }
    float fadeMilliseconds = 200.0f;
    m_fLength = 200.0f;
    ReadTrailReal(*trail, "length", m_fLength);
    ReadTrailReal(*trail, "fadetime", fadeMilliseconds);
    m_fFadeTime = fadeMilliseconds * 0.001f;
    m_fRed = ReadTrailColour(*trail, "red");
    m_fGreen = ReadTrailColour(*trail, "green");
    m_fBlue = ReadTrailColour(*trail, "blue");
    m_fAlpha = ReadTrailColour(*trail, "alpha");

    for (const TiXmlElement* child = trail->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (strcasecmp(child->Value(), "Texture") != 0)
        {
            continue;
        }
        WeaponTrailTexture* const slot = TrailSlot(*this, child->Attribute("type"));
        const char* const fileName = child->Attribute("filename");
        if (slot == nullptr || fileName == nullptr)
        {
            continue;
        }
        WeaponTrailTexture texture;
        texture.m_kFileName = fileName;
        texture.m_iRows = 1;
        texture.m_iColumns = 1;
        texture.m_fFrameRate = 0.25f;
        ReadTrailReal(*child, "scrollU", texture.m_fScrollU);
        ReadTrailReal(*child, "scrollV", texture.m_fScrollV);
        ReadTrailReal(*child, "factorU", texture.m_fFactorU);
        ReadTrailReal(*child, "factorV", texture.m_fFactorV);
        ReadTrailInt(*child, "rows", texture.m_iRows);
        ReadTrailInt(*child, "columns", texture.m_iColumns);
        ReadTrailReal(*child, "fps", texture.m_fFrameRate);
        *slot = texture;
    }
}
