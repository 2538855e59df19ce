// Reading "Data/assetmap.xml" and asking the mappers in order.
#include "files/assets/AssetMap.h"

#include "core/text/XmlParse.h"
#include "files/assets/AssetManager.h"
#include "files/assets/Blob.h"
#include "files/assets/IFileNameMapper.h"
#include "files/fs/FileLog.h"

#include <tinyxml.h>

namespace
{
AssetMap* s_assetMap = nullptr;
} // namespace

bool AssetMap::Create()
{
    if (s_assetMap == nullptr)
        s_assetMap = new AssetMap();
    return s_assetMap != nullptr;
}

AssetMap* AssetMap::Get()
{
    return s_assetMap;
}

bool AssetMap::Exists()
{
    return s_assetMap != nullptr;
}

void AssetMap::Destroy()
{
    delete s_assetMap;
    s_assetMap = nullptr;
}

AssetMap::AssetMap() = default;
AssetMap::~AssetMap() = default;

void AssetMap::Register(std::shared_ptr<IFileNameMapper> mapper)
{
    if (mapper)
        m_mappers.push_back(std::move(mapper));
}

void AssetMap::ClearMappers()
{
    for (const auto& mapper : m_mappers)
        mapper->Clear();
}

void AssetMap::Load()
{
    ClearMappers();
    std::shared_ptr<Blob> blob;
    if (!LoadFileIntoBlob(kFileName, blob) || !Blob::AppendTerminator(*blob))
        return;
    Parse(reinterpret_cast<const char*>(blob->GetData()));
}

void AssetMap::LoadFromText(const char* text)
{
    ClearMappers();
    Parse(text);
}

void AssetMap::Parse(const char* text)
{
    if (text == nullptr)
        return;
    TiXmlDocument document;
    // A malformed map still yields the elements before the fault, as TinyXML built them.
    const XmlParseStatus status = ParseXmlText(text, document);
    if (status != XmlParseStatus::kOk)
        FileLogPrintf(FileLogLevel::Error, "'%s' is %s.\n", kFileName, XmlParseStatusName(status));
    const TiXmlElement* root = document.FirstChildElement();
    if (root == nullptr)
        return;
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        for (const auto& mapper : m_mappers)
        {
            if (mapper->ParseElement(child->Value(), child))
                break;
        }
    }
}

bool AssetMap::Lookup(uint32_t number, uint32_t typeWord, FileMapping& out) const
{
    for (const auto& mapper : m_mappers)
    {
        if (mapper->MapToFile(number, typeWord, out))
            return true;
    }
    out.Clear();
    return false;
}
