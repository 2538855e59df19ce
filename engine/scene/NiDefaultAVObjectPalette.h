// The object palette the engine uses: a table from names to scene objects that fills itself from
// an optional scene root as names are asked for.
#pragma once

#include "engine/core/NiTStringMap.h"
#include "engine/scene/NiAVObjectPalette.h"

class NiDefaultAVObjectPalette : public NiAVObjectPalette
{
    NiDeclareRTTI;

public:
    NiDefaultAVObjectPalette();
    explicit NiDefaultAVObjectPalette(NiAVObject* scene);
    ~NiDefaultAVObjectPalette() override;

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    // Same names on both sides; the other palette may fill itself from its scene while asked.
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void ProcessClone(NiCloningProcess& cloning) override;

    NiAVObject* GetAVObject(const char* name) override;
    void SetAVObject(const char* name, NiAVObject* object) override;
    virtual void SetScene(NiAVObject* scene);
    virtual NiAVObject* GetScene() const;

    uint32_t GetEntryCount() const { return m_kHash.GetCount(); }

private:
    // Drops every entry that names the object.
    void RemoveEntriesOf(const NiObject* object);

    // Owns a copy of each key, made on insertion and freed on removal.
    class NameMap : public NiTStringMap<NiAVObject*>
    {
    public:
        NameMap() : NiTStringMap<NiAVObject*>(37) {}
        ~NameMap() override { RemoveAll(); }

    protected:
        void SetValue(Item* item, const char* key, NiAVObject* val) override;
        void ClearValue(Item* item) override;
    };

    NameMap m_kHash;
    NiAVObject* m_pkScene = nullptr;
};

NiSmartPointer(NiDefaultAVObjectPalette);
