// Builder of art source trees for the data-build tests: the five kind folders below a source
// folder ("fixtures", "figures", "equipment", "zones", "skies") with their marker files, XML
// descriptions, scene, DDS and PNG images and a zone tree, written loose to disk; and the
// package that carries a database file "assetdb/tessmor.db" beside it.
#pragma once

#include "tests/support/render/GoldenImage.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace arttest
{
class ArtTree
{
public:
    // Paths are below the source folder ("figures/body.figpart").
    void Bytes(const std::string& path, std::vector<uint8_t> bytes);
    void Text(const std::string& path, const std::string& text);
    void Png(const std::string& path, qm::test::Image image);
    // Drops every file below a folder ("skies").
    void RemoveFolder(const std::string& folder);

    // Writes every file below `root` (creating folders); false on the first failure.
    bool Write(const std::string& root) const;

private:
    std::map<std::string, std::vector<uint8_t>> m_files;
    std::map<std::string, qm::test::Image> m_pngs;
};

// Small valid files of each kind the scan accepts.
std::vector<uint8_t> SceneFile();
std::vector<uint8_t> DdsFile();
qm::test::Image PngImage();

// The sample tree (what its folders hold is listed in ArtTree.cpp, with the sources each scan
// finds there). The fixtures folder holds "rock.nif" twice, in "old/" and at its top, so that
// the second copy is reported as a duplicate.
ArtTree MakeSampleArtTree();

// The sample database: fixture sources "rock.nif" (with its fixture record) and "retired.nif"
// (not in the tree), a figure source "notes" without an extension, a patch (zone 1, 0, 0) and
// the region build record of region 1.
std::vector<uint8_t> MakeSampleDatabase();

// A package holding `database` as "assetdb/tessmor.db".
bool WriteDatabasePackage(const std::string& path, const std::vector<uint8_t>& database);
} // namespace arttest
