/*
 * Reads a scene description as JSON and writes finished bytes to disk; the failures checked here
 * become a PackError that begins with the file's path in UTF-8.
 */
#include "tools/SceneDocument.h"

#include <windows.h>

#include <fstream>
#include <iterator>

#include "tools/WideText.h"

namespace gwpack {

Json ParseSceneFile(const std::filesystem::path& file) {
    const std::string label = Utf8FromWide(file.wstring());
    std::ifstream in(file, std::ios::binary);
    if (!in) throw PackError(label + ": cannot open the scene description");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& problem) {
        // nlohmann reports a byte offset; the user wants a line and column.
        const size_t offset = std::min<size_t>(problem.byte, text.size());
        size_t line = 1;
        size_t column = 1;
        // The offset counts from 1, so the loop stops before the offending byte. For "{", newline,
        // space, "x" with offset 4 it passes three bytes and gives 2:2. Columns count bytes, so a
        // two-byte UTF-8 character counts twice.
        for (size_t i = 0; i + 1 < offset; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw PackError(label + ":" + std::to_string(line) + ":" + std::to_string(column) +
                        ": not valid JSON (" + problem.what() + ")");
    }
}

void WriteFileWhole(const std::filesystem::path& target, const std::vector<uint8_t>& bytes) {
    const std::string label = Utf8FromWide(target.wstring());
    std::filesystem::path temporary = target;
    temporary += L".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the last buffered bytes, so a full disk may show only now. A failed open
        // or write ends in the same test.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw PackError(label + ": cannot be written");
        }
    }
    // The temporary file shares the target's folder, so this is a rename and not a copy.
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw PackError(label + ": cannot be replaced");
    }
}

}  // namespace gwpack
