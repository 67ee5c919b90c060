#include "tools/SceneUnpack.h"

#include <windows.h>

#include <fstream>

#include "scene/SlideShow.h"
#include "tools/SceneDocument.h"
#include "tools/ScreenSaverStamp.h"
#include "tools/WideText.h"

namespace gwpack {
namespace {

namespace fs = std::filesystem;

bool EndsWithScr(const fs::path& path) {
    std::wstring extension = path.extension().wstring();
    for (auto& c : extension) c = static_cast<wchar_t>(towlower(c));
    return extension == L".scr";
}

// A folder of its own under the user's temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        for (unsigned n = 0; n < 1000; ++n) {
            path_ = base / (L"gwpack-move-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n));
            if (fs::create_directory(path_, error)) return;
        }
        throw PackError("cannot make a temporary folder in " + Utf8FromWide(base.wstring()));
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

}  // namespace

bool IsStoredScene(const fs::path& input) {
    std::ifstream in(input, std::ios::binary);
    unsigned char head[3] = {};
    in.read(reinterpret_cast<char*>(head), 3);
    if (in.gcount() >= 2 && head[0] == 'M' && head[1] == 'Z') return true;
    return in.gcount() == 3 && head[0] == 0xFF && head[1] == 0xFE && head[2] == 0xFF;
}

UnpackedScene UnpackDocumentBytes(const std::vector<uint8_t>& document, const std::string& label) {
    ReadSceneDocument read;
    try {
        read = ReadDocumentBytes(document);
    } catch (const DocumentReadError& error) {
        throw DocumentReadError(label + ": " + error.what(), error.Offset());
    }
    UnpackedScene scene;
    DescriptionOptions options;
    options.header = read.header;
    options.label = label;
    std::vector<std::string> notes;
    scene.description = DescribeScene(*read.show, read.resources, scene.media, options, &notes);
    scene.lines = VersionLines(read);
    for (std::string& line : scene.lines) line = label + ": " + line;
    if (read.endOfDocument < read.size) {
        scene.lines.push_back(label + ": " + std::to_string(read.size - read.endOfDocument) +
                              " bytes after the end of the document (at byte offset " +
                              std::to_string(read.endOfDocument) + ") are not part of the scene and are left out");
    }
    scene.lines.insert(scene.lines.end(), notes.begin(), notes.end());
    return scene;
}

UnpackedScene UnpackDocument(const fs::path& input) {
    const std::string label = Utf8FromWide(input.wstring());
    return UnpackDocumentBytes(DocumentBytesOf(input), label);
}

UnpackedScene UnpackToFolder(const fs::path& input, const fs::path& outdir, bool force) {
    const std::string outLabel = Utf8FromWide(outdir.wstring());
    std::error_code error;
    if (fs::exists(outdir, error)) {
        if (!fs::is_directory(outdir, error)) throw PackError(outLabel + ": exists and is not a folder");
        if (!fs::is_empty(outdir, error) && !force) {
            throw PackError(outLabel + ": the folder is not empty (give --force to unpack into it anyway)");
        }
    }
    // Everything is read and described before the first byte is written.
    UnpackedScene scene = UnpackDocument(input);
    fs::create_directories(outdir, error);
    if (error) throw PackError(outLabel + ": cannot be made");
    scene.media.WriteInto(outdir);
    const std::string text = scene.description.dump(2) + "\n";
    WriteFileWhole(outdir / L"scene.json", std::vector<uint8_t>(text.begin(), text.end()));
    return scene;
}

std::vector<std::string> ModerniseScreenSaver(const fs::path& input, const fs::path& output, const fs::path& player,
                                              const fs::path& commonModule, size_t* documentSize) {
    UnpackedScene scene = UnpackDocument(input);
    std::vector<std::string> lines = scene.lines;
    // The new screen saver carries every module resource its links name, not only those the old
    // document carried: it may have to play where no common_res.dll is.
    scene.description["Document"].erase("ModuleResources");
    TemporaryFolder folder;
    scene.media.WriteInto(folder.Path());
    DocumentPacking packing{.fileLabel = Utf8FromWide(input.wstring()),
                            .sceneFolder = folder.Path(),
                            .commonModule = commonModule,
                            .leaveOutMissingModuleResources = true};
    const std::vector<uint8_t> document = PackDocument<DS_SlideShow_Light>(scene.description, packing);
    lines.insert(lines.end(), packing.missingModuleResources.begin(), packing.missingModuleResources.end());
    if (EndsWithScr(output)) {
        StampScreenSaver(player, output, document);
    } else {
        WriteFileWhole(output, document);
    }
    if (documentSize) *documentSize = document.size();
    return lines;
}

}  // namespace gwpack
