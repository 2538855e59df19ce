// Fragment code blocks: the body starts with room for a typical fragment.
#include "engine/materials/NiFragmentCodeBlock.h"

NiFragmentCodeBlock::NiFragmentCodeBlock() : m_kText(256) {}

NiFragmentCodeBlock::~NiFragmentCodeBlock() = default;
