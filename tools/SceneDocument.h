#pragma once
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "document/ReaderRegistry.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "tools/EmbeddedFiles.h"
#include "tools/JsonFields.h"

namespace gwpack {

// The header string every scene document starts with. The player accepts any text; the
// authoring tool's documents carry this one.
inline constexpr const wchar_t* kDocumentHeader = L"QRT v 4.0.0";

// Reads and parses a scene description. Syntax errors name the file, line and column.
Json ParseSceneFile(const std::filesystem::path& file);

// The "Document" member of an unpacked description (JsonDescription.h): the stored tables go to
// `files` before any object is converted; returns the header string.
std::wstring ApplyStoredDocument(const Json& document, EmbeddedFiles& files, PackContext& context);

// The document of objects made from a description (or edited since): the header, the root
// section and the resource-manager section with the files gathered in `files`. Throws PackError
// (at `place`) when an object is incomplete or the result cannot be played.
template <class Root>
std::vector<uint8_t> DocumentOf(const Root& root, const EmbeddedFiles& files, const PackPlace& place,
                                const std::wstring& header = kDocumentHeader) {
    DS_IOF_W stream;
    stream.WriteString(header);
    try {
        gw::WriteSection(root, stream);
    } catch (const std::logic_error& problem) {
        // An object the description left incomplete (for example an empty entry of a list).
        place.Fail(problem.what());
    }
    files.Write(stream);
    std::vector<uint8_t> bytes = stream.TakeBytes();
    // Read the root back as the player will: its reader also refuses what cannot be played
    // (a show without slides, a slide without a layer).
    try {
        ResourceBuffer buffer(bytes.data(), bytes.size());
        DS_IOF_R<ResourceBuffer> reader(buffer);
        std::wstring readHeader;
        reader.ReadString(readHeader);
        gw::ReadFixedSection<Root>(reader);
    } catch (...) {
        throw PackError(place.File() + ": the scene cannot be played: it needs at least one slide, each with a layer");
    }
    return bytes;
}

// The document of a scene description: the header, the root section made from the description
// (Root is the slide show) and the resource-manager section with every file the scene uses.
// Throws PackError naming the file, slide and field of the first problem. `namedFiles`, when
// given, receives every file the description names, also when packing fails.
// `missingModuleResources`, when given, receives a line for each module resource a link names
// that cannot be found, which is then left out instead of failing the pack; `pictureChanges`
// what was done to pictures on their way in (EmbeddedFiles::PictureChanges).
template <class Root>
std::vector<uint8_t> PackDocument(const Json& description, const std::string& fileLabel,
                                  const std::filesystem::path& sceneFolder,
                                  const std::filesystem::path& commonModule,
                                  std::set<std::filesystem::path>* namedFiles = nullptr,
                                  std::vector<std::string>* missingModuleResources = nullptr,
                                  std::vector<std::string>* pictureChanges = nullptr) {
    EmbeddedFiles files(sceneFolder, commonModule, namedFiles);
    if (missingModuleResources) files.LeaveOutMissingModuleResources(missingModuleResources);
    PackContext context{PackPlace(fileLabel), &files};
    std::wstring header = kDocumentHeader;
    if (description.is_object() && description.contains("Document")) {
        header = ApplyStoredDocument(description["Document"], files, context);
    }
    Root root;
    ApplySection(description, root, context, {"Document"});
    std::vector<uint8_t> bytes = DocumentOf(root, files, context.place, header);
    if (pictureChanges) *pictureChanges = files.PictureChanges();
    return bytes;
}

// Writes bytes to a file so that it either holds all of them or is left as it was: the bytes go
// to a temporary file beside it, which then replaces the target.
void WriteFileWhole(const std::filesystem::path& target, const std::vector<uint8_t>& bytes);

}  // namespace gwpack
