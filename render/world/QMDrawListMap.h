// The draw lists of a private scene (a container window's freeform view): one array of six lists
// per art id, outside the world's chunks. Its lists are changed under the draw-list lock.
#pragma once

#include "render/world/QMDrawLists.h"

#include <cstdint>
#include <map>
#include <memory>

class QMDrawListMap
{
public:
    std::shared_ptr<QMSceneGraph::tObjectDrawListArray> Find(uint32_t artId) const
    {
        const auto found = arrays.find(artId);
        return found != arrays.end() ? found->second : nullptr;
    }

    std::map<uint32_t, std::shared_ptr<QMSceneGraph::tObjectDrawListArray>> arrays;
};
