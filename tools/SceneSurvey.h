#pragma once
// gwpack --inspect: what a document holds, for a person. The scene as a tree (slides with their
// times, each slide's layer, its objects in the order they are drawn with their class, name,
// timeline and every field whose value differs from the class's default), the embedded files
// (kind, size, picture size, sound format) and every problem found, with its byte offset in the
// document. The same as JSON with --json.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/JsonFields.h"

namespace gwpack {

struct InspectReport {
    Json json;
    std::string text;
    bool readable = false;  // the whole document could be read
    size_t problems = 0;
};

InspectReport InspectInput(const std::filesystem::path& input);
InspectReport InspectDocumentBytes(const std::vector<uint8_t>& document, const std::string& label);

// The members of `value` that differ from `defaults`, as a description would write them: the
// fields of nested sections member by member, every other value whole. Object keys ({"Key"})
// are identities, never differences.
Json ChangedFields(const Json& value, const Json& defaults);

}  // namespace gwpack
