#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "document/DocumentLoader.h"

namespace gwpack {

// Makes `output` a copy of the player `player` that carries `document` as its scene: every
// language version of resource "DDS" 107 the player had is removed and the document is added as
// a language-neutral one. The copy is made beside the output and only replaces it once it is
// complete; on failure nothing is left behind and PackError says why.
void StampScreenSaver(const std::filesystem::path& player, const std::filesystem::path& output,
                      const std::vector<uint8_t>& document);

// The document resource of a program or module file, or nothing (for checks and tests).
std::vector<uint8_t> ReadDocumentResource(const std::filesystem::path& program);

}  // namespace gwpack
