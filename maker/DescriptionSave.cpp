#include "maker/DescriptionSave.h"

#include <algorithm>

#include "document/ClassHeader.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "tools/JsonDescription.h"
#include "tools/PackError.h"
#include "tools/SceneDocument.h"
#include "tools/WideText.h"

namespace maker {

namespace fs = std::filesystem;
using gwpack::Json;

namespace {

// The path a description in `folder` names a file by: relative when the file lies inside the
// folder, else absolute; "/" separators.
std::string PathFrom(const fs::path& folder, const fs::path& file) {
    std::error_code error;
    const fs::path relative = fs::relative(file, folder, error);
    if (!error && !relative.empty() && *relative.begin() != L"..") return gwpack::Utf8FromWide(relative.generic_wstring());
    return gwpack::Utf8FromWide(fs::absolute(file).generic_wstring());
}

// The editor's files stay where they are: a file the scene read from disk is named by its path
// from the new description; only a file with nowhere on disk (carried by value and since moved)
// is written into the description's media folder.
class FilesInPlace final : public gwpack::DescriptionMedia {
public:
    FilesInPlace(fs::path oldFolder, fs::path newFolder) : oldFolder_(std::move(oldFolder)), newFolder_(std::move(newFolder)) {}

    std::string Store(const gwpack::MediaItem& item) override {
        std::wstring stored = item.storedName;
        std::replace(stored.begin(), stored.end(), L'\\', L'/');
        if (!stored.empty()) {
            fs::path file(stored);
            if (file.is_relative()) file = oldFolder_ / file;
            std::error_code error;
            if (fs::is_regular_file(file, error)) return PathFrom(newFolder_, file);
        }
        return fallback_.Store(item);
    }

    // A file the scene names without holding it (missing when the scene was opened): named by its
    // path from the new description, so that the scene still marks it when opened next.
    std::optional<std::string> UncarriedFile(const LinkKey& key) override {
        std::wstring path = key.path;
        std::replace(path.begin(), path.end(), L'\\', L'/');
        if (path.empty()) return std::nullopt;
        fs::path file(path);
        if (file.is_relative()) file = oldFolder_ / file;
        return PathFrom(newFolder_, file);
    }

    void WriteMedia() const {
        if (!fallback_.Files().empty()) fallback_.WriteInto(newFolder_);
    }

private:
    fs::path oldFolder_;
    fs::path newFolder_;
    gwpack::MediaCollection fallback_;
};

// The tables the model's files make, as a document stores them (written and read back).
gwpack::StoredResources StoredTablesOf(const gwpack::EmbeddedFiles& files) {
    DS_IOF_W writer;
    files.Write(writer);
    const std::vector<uint8_t> bytes = writer.TakeBytes();
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> reader(buffer);
    const ClassHeader header = ReadClassHeader(reader);
    gwpack::StoredResources resources;
    resources.ReadBody(reader, header.version);
    return resources;
}

}  // namespace

Json DescribeModel(SceneModel& model, const fs::path& target) {
    const fs::path newFolder = fs::absolute(target).parent_path();
    FilesInPlace media(model.Folder(), newFolder);
    gwpack::DescriptionOptions options;
    // Files no object names any more (replaced pictures) are left out.
    options.keepUnreferencedFiles = false;
    options.label = gwpack::Utf8FromWide(target.filename().wstring());
    Json scene = gwpack::DescribeScene(model.Show(), StoredTablesOf(model.Files()), media, options);
    // An author's description: the stored identities of files are the packer's business.
    scene.erase("Document");
    media.WriteMedia();
    return scene;
}

void SaveDescription(SceneModel& model, const fs::path& target) {
    const Json scene = DescribeModel(model, target);
    const std::string text = scene.dump(2) + "\n";
    gwpack::WriteFileWhole(target, std::vector<uint8_t>(text.begin(), text.end()));
    model.SetDescription(fs::absolute(target));
}

}  // namespace maker
