// A path split into drive, folder, file name and extension, with an extra sub-folder that can be
// put between the folder and the file name; the parts are edited apart and composed back.
#pragma once

#include "engine/core/NiMemObject.h"

#include <cstddef>

class NiFilename : public NiMemObject
{
public:
    static constexpr size_t kDriveSize = 3;
    static constexpr size_t kPartSize = 256;

    // Splits the path; null gives an empty name. Parts too long for their field are cut.
    explicit NiFilename(const char* path = nullptr);

    const char* GetDrive() const { return m_drive; }
    const char* GetDir() const { return m_dir; }
    const char* GetSubDir() const { return m_subDir; }
    const char* GetFilename() const { return m_filename; }
    const char* GetExt() const { return m_ext; }
    void SetDrive(const char* drive);
    void SetDir(const char* dir);
    void SetSubDir(const char* subDir);
    void SetFilename(const char* filename);
    void SetExt(const char* ext);

    // Composes the parts into the buffer; false, writing nothing, when the result and its
    // terminator do not fit.
    bool GetFullPath(char* buffer, size_t size) const;

private:
    char m_drive[kDriveSize] = {};
    char m_dir[kPartSize] = {};
    char m_subDir[kPartSize] = {};
    char m_filename[kPartSize] = {};
    char m_ext[kPartSize] = {};
};
