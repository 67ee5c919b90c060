/*
 * Lets a stored scene, such as a screen saver, be edited as a description by unpacking it into a
 * temporary folder that lives as long as the UnpackedScene object. SaveEdited writes the model
 * into that folder's description, and CopyTo then copies the description and its media to the
 * place the user chose. CopyTo works from the files on disk, so edits must be saved first.
 */
#include "maker/StoredSceneOpen.h"

#include <windows.h>

#include <cwctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "maker/DescriptionSave.h"
#include "tools/PackError.h"
#include "tools/SceneUnpack.h"
#include "tools/WideText.h"

namespace maker {
namespace fs = std::filesystem;

namespace {

std::string Utf8(const fs::path& path) { return gwpack::Utf8FromWide(path.wstring()); }

// A file that cannot be opened gives an empty vector, just as an empty file does.
std::vector<char> BytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A folder of its own for each opened file, so that two editors never share one.
fs::path FreshFolder(const fs::path& input) {
    const fs::path base = fs::temp_directory_path() / L"Glimmerwick Maker";
    std::error_code error;
    fs::create_directories(base, error);
    std::wstring stem = input.stem().wstring();
    for (wchar_t& c : stem) {
        // Other characters become underscores, so "My scene (2)" gives "My_scene__2_".
        if (!std::iswalnum(c) && c != L'-' && c != L'_') c = L'_';
    }
    // Process id 23456 starts at 3456, and the number goes up while names are taken.
    // create_directory returns true only for the call that made the folder, so two editors trying
    // the same name cannot both get it.
    for (unsigned n = GetCurrentProcessId() % 10000;; ++n) {
        const fs::path candidate = base / (stem.substr(0, 40) + L"-" + std::to_wstring(n));
        if (fs::create_directory(candidate, error)) return candidate;
        // Only a name that is already taken leads to another try. Any other failure ends here, as
        // it would otherwise repeat without end.
        if (error && !fs::exists(candidate)) throw gwpack::PackError(Utf8(base) + ": cannot make a folder for the unpacked scene");
    }
}

}  // namespace

// The known extensions decide without touching the disk, so this also works for a target that does
// not exist yet. Other files are judged by their contents.
bool IsStoredSceneFile(const fs::path& file) {
    std::wstring extension = file.extension().wstring();
    for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
    if (extension == L".scr" || extension == L".dds") return true;
    if (extension == L".json") return false;
    std::error_code error;
    return fs::is_regular_file(file, error) && gwpack::IsStoredScene(file);
}

UnpackedScene::UnpackedScene(const fs::path& input) : input_(fs::absolute(input)), folder_(FreshFolder(input)) {
    try {
        // The folder is new and empty: the unpacker writes nothing unless it read the whole input.
        gwpack::UnpackToFolder(input_, folder_, true);
        const auto text = BytesOf(Description());
        const gwpack::Json description = gwpack::Json::parse(text.begin(), text.end());
        // Kept aside because the model's own description may come without this section; SaveEdited
        // puts it back.
        if (description.is_object() && description.contains("Document")) storedDocument_ = description["Document"];
    } catch (...) {
        // The destructor does not run when a constructor throws, so the folder is removed here.
        // The error code keeps a failed removal from replacing the first exception.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        throw;
    }
}

// Removal errors are ignored, since an exception leaving a destructor would end the program.
UnpackedScene::~UnpackedScene() {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void UnpackedScene::SaveEdited(SceneModel& model) const {
    gwpack::Json description = DescribeModel(model, Description());
    // A "Document" section written by DescribeModel wins; the stored one only fills its absence.
    if (!storedDocument_.is_null() && description.is_object() && !description.contains("Document")) {
        description["Document"] = storedDocument_;
    }
    const std::string text = description.dump(2) + "\n";
    std::ofstream out(Description(), std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw gwpack::PackError(Utf8(Description()) + ": cannot be written");
}

void UnpackedScene::CopyTo(const fs::path& target) const {
    // Refuses targets that are stored scenes, and the opened input itself whatever its extension,
    // so the source is not overwritten by a description.
    if (IsStoredSceneFile(target) || fs::absolute(target) == input_) {
        throw gwpack::PackError(Utf8(target) + ": a scene is saved as a description (.json); screen savers and documents are made with Make screen saver");
    }
    const fs::path targetFolder = fs::absolute(target).parent_path();
    const fs::path media = folder_ / L"media";
    std::error_code error;
    // Every clash first, so that nothing is copied when one is refused.
    std::vector<std::pair<fs::path, fs::path>> copies;
    if (fs::is_directory(media, error)) {
        for (const auto& entry : fs::recursive_directory_iterator(media, error)) {
            if (!entry.is_regular_file(error)) continue;
            const fs::path to = targetFolder / L"media" / fs::relative(entry.path(), media);
            if (fs::exists(to, error)) {
                // A file with the same bytes is used as it stands, so saving twice to one folder
                // works. Different contents stop the save.
                if (BytesOf(to) != BytesOf(entry.path())) {
                    throw gwpack::PackError(Utf8(to) + ": another file of this name is already there; choose another folder");
                }
                continue;
            }
            copies.emplace_back(entry.path(), to);
        }
    }
    // Media go first and the description last, so a failed media copy leaves an existing target
    // description untouched. copy_file without options also refuses a file that has appeared since
    // the check.
    for (const auto& [from, to] : copies) {
        fs::create_directories(to.parent_path(), error);
        if (!fs::copy_file(from, to, error)) throw gwpack::PackError(Utf8(to) + ": cannot be written: " + error.message());
    }
    // When the target is the unpacked description itself there is nothing to copy, and copying a
    // file onto itself would fail.
    if (fs::absolute(target) != Description() && !fs::copy_file(Description(), target, fs::copy_options::overwrite_existing, error)) {
        throw gwpack::PackError(Utf8(target) + ": cannot be written: " + error.message());
    }
}

}  // namespace maker
