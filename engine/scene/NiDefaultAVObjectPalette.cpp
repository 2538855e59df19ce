// Name table of scene objects with a scene root searched on a miss; streaming, cloning and
// comparison of the table.
#include "engine/scene/NiDefaultAVObjectPalette.h"

#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <string>
#include <utility>
#include <vector>

NiImplementRTTI(NiDefaultAVObjectPalette, NiAVObjectPalette);

namespace
{
// The smallest stored entry: a name length and an object link.
constexpr uint32_t kMinEntryBytes = 8;
} // namespace

void NiDefaultAVObjectPalette::NameMap::SetValue(Item* item, const char* key, NiAVObject* val)
{
    item->m_key = NiStrdup(key);
    item->m_val = val;
}

void NiDefaultAVObjectPalette::NameMap::ClearValue(Item* item)
{
    NiFree(const_cast<char*>(item->m_key));
    item->m_key = nullptr;
}

NiDefaultAVObjectPalette::NiDefaultAVObjectPalette() = default;

NiDefaultAVObjectPalette::NiDefaultAVObjectPalette(NiAVObject* scene) : m_pkScene(scene) {}

NiDefaultAVObjectPalette::~NiDefaultAVObjectPalette() = default;

NiAVObject* NiDefaultAVObjectPalette::GetAVObject(const char* name)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    NiAVObject* object = nullptr;
    if (m_kHash.GetAt(name, object))
    {
        return object;
    }
    if (m_pkScene == nullptr)
    {
        return nullptr;
    }
    object = m_pkScene->GetObjectByName(NiFixedString(name));
    if (object != nullptr)
    {
        SetAVObject(name, object);
    }
    return object;
}

void NiDefaultAVObjectPalette::RemoveEntriesOf(const NiObject* object)
{
    std::vector<std::string> names;
    for (NiTMapIterator pos = m_kHash.GetFirstPos(); pos != nullptr;)
    {
        const char* name = nullptr;
        NiAVObject* value = nullptr;
        m_kHash.GetNext(pos, name, value);
        if (value == object && name != nullptr)
        {
            names.emplace_back(name);
        }
    }
    for (const std::string& name : names)
    {
        m_kHash.RemoveAt(name.c_str());
    }
}

void NiDefaultAVObjectPalette::SetAVObject(const char* name, NiAVObject* object)
{
    if (name == nullptr)
    {
        return;
    }
    if (object == nullptr)
    {
        m_kHash.RemoveAt(name);
        return;
    }
    // An existing entry keeps its key and takes the new object; a new one copies the name.
    m_kHash.SetAt(name, object);
}

void NiDefaultAVObjectPalette::SetScene(NiAVObject* scene)
{
    m_pkScene = scene;
}

NiAVObject* NiDefaultAVObjectPalette::GetScene() const
{
    return m_pkScene;
}

NiObject* NiDefaultAVObjectPalette::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiDefaultAVObjectPalette;
    cloning.GetCloneMap().SetAt(this, clone);
    return clone;
}

void NiDefaultAVObjectPalette::ProcessClone(NiCloningProcess& cloning)
{
    NiAVObjectPalette::ProcessClone(cloning);
    auto* clone = static_cast<NiDefaultAVObjectPalette*>(cloning.FindClone(this));
    if (clone == nullptr || clone == this)
    {
        return;
    }
    // A scene that was not cloned with the palette is not the clone's: the clone would answer
    // with objects of the source graph.
    clone->m_pkScene = static_cast<NiAVObject*>(cloning.FindClone(m_pkScene));
    NiTMapIterator pos = m_kHash.GetFirstPos();
    while (pos != nullptr)
    {
        const char* name = nullptr;
        NiAVObject* object = nullptr;
        m_kHash.GetNext(pos, name, object);
        NiObject* objectClone = cloning.FindClone(object);
        if (name != nullptr && objectClone != nullptr)
        {
            clone->SetAVObject(name, static_cast<NiAVObject*>(objectClone));
        }
    }
}

void NiDefaultAVObjectPalette::LoadBinary(NiStream& stream)
{
    NiAVObjectPalette::LoadBinary(stream);
    stream.ResolveUncountedLink<&NiDefaultAVObjectPalette::m_pkScene>(this);
    uint32_t count = 0;
    stream.Read(count);
    if (count > stream.GetRemainingInput() / kMinEntryBytes)
    {
        stream.MarkCorrupt();
        return;
    }
    for (uint32_t i = 0; i < count && !stream.IsCorrupt(); ++i)
    {
        char* name = nullptr;
        stream.LoadCString(name);
        NiAVObject* object = stream.ResolveLinkedObject<NiAVObject>();
        if (name != nullptr && object != nullptr)
        {
            SetAVObject(name, object);
            // Not counted: an object that nothing of the file keeps is let go, under every name.
            stream.KeepUncountedLink(
                this, object,
                [](NiObject* linking, NiObject* target, uint32_t)
                { static_cast<NiDefaultAVObjectPalette*>(linking)->RemoveEntriesOf(target); });
        }
        NiFree(name);
    }
}

void NiDefaultAVObjectPalette::LinkObject(NiStream&) {}

bool NiDefaultAVObjectPalette::RegisterStreamables(NiStream& stream)
{
    return NiAVObjectPalette::RegisterStreamables(stream);
}

void NiDefaultAVObjectPalette::SaveBinary(NiStream& stream)
{
    NiAVObjectPalette::SaveBinary(stream);
    stream.SaveLinkID(m_pkScene);
    stream.Write(m_kHash.GetCount());
    NiTMapIterator pos = m_kHash.GetFirstPos();
    while (pos != nullptr)
    {
        const char* name = nullptr;
        NiAVObject* object = nullptr;
        m_kHash.GetNext(pos, name, object);
        stream.SaveCString(name);
        stream.SaveLinkID(object);
    }
}

bool NiDefaultAVObjectPalette::IsEqual(NiObject* object)
{
    if (!NiAVObjectPalette::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiDefaultAVObjectPalette*>(object);
    if (m_kHash.GetCount() != other->m_kHash.GetCount())
    {
        return false;
    }
    // The names are gathered first: asking the other palette may add to its table.
    std::vector<const char*> names;
    NiTMapIterator pos = m_kHash.GetFirstPos();
    while (pos != nullptr)
    {
        const char* name = nullptr;
        NiAVObject* entry = nullptr;
        m_kHash.GetNext(pos, name, entry);
        names.push_back(name);
    }
    for (const char* name : names)
    {
        if (other->GetAVObject(name) == nullptr)
        {
            return false;
        }
    }
    return true;
}

void NiDefaultAVObjectPalette::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiAVObjectPalette::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiDefaultAVObjectPalette"));
}
