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

// How a description is packed, and what packing found on the way. Every member is named where
// the caller sets it, so that two paths or two lists cannot change places unnoticed:
//
//     DocumentPacking packing{.fileLabel = "scene.json", .sceneFolder = folder, .commonModule = common};
//     const auto document = PackDocument<DS_SlideShow_Light>(description, packing);
struct DocumentPacking {
    // What the messages call the description ("scene.json: slide 2 ...").
    std::string fileLabel;
    // Relative file paths of the description start here.
    std::filesystem::path sceneFolder;
    // Links to "common_res.dll" are served from this module.
    std::filesystem::path commonModule;
    // A module resource that a link names but that can be found nowhere is left out, with a line
    // in `missingModuleResources`, instead of failing the pack (moving an old scene whose
    // authoring tool had common resources this build does not).
    bool leaveOutMissingModuleResources = false;

    // Filled while packing, also when it fails: every file the description names (found or not),
    // for a preview that repacks when one of them changes.
    std::set<std::filesystem::path> namedFiles{};
    // The module resources left out (with leaveOutMissingModuleResources).
    std::vector<std::string> missingModuleResources{};
    // What was done to pictures on their way in (EmbeddedFiles::PictureChanges).
    std::vector<std::string> pictureChanges{};
};

// The document of a scene description: the header, the root section made from the description
// (Root is the slide show) and the resource-manager section with every file the scene uses.
// Throws PackError naming the file, slide and field of the first problem.
template <class Root>
std::vector<uint8_t> PackDocument(const Json& description, DocumentPacking& packing) {
    packing.namedFiles.clear();
    packing.missingModuleResources.clear();
    packing.pictureChanges.clear();
    EmbeddedFiles files(packing.sceneFolder, packing.commonModule, &packing.namedFiles);
    if (packing.leaveOutMissingModuleResources) files.LeaveOutMissingModuleResources(&packing.missingModuleResources);
    PackContext context{PackPlace(packing.fileLabel), &files};
    std::wstring header = kDocumentHeader;
    if (description.is_object() && description.contains("Document")) {
        header = ApplyStoredDocument(description["Document"], files, context);
    }
    Root root;
    ApplySection(description, root, context, {"Document"});
    std::vector<uint8_t> bytes = DocumentOf(root, files, context.place, header);
    packing.pictureChanges = files.PictureChanges();
    return bytes;
}

// The same for a caller that wants the document only.
template <class Root>
std::vector<uint8_t> PackDocument(const Json& description, DocumentPacking&& packing) {
    return PackDocument<Root>(description, packing);
}

// Writes bytes to a file so that it either holds all of them or is left as it was: the bytes go
// to a temporary file beside it, which then replaces the target.
void WriteFileWhole(const std::filesystem::path& target, const std::vector<uint8_t>& bytes);

}  // namespace gwpack
