// The gallery of scenes/gallery: every description packs, has its picture in docs/gallery and its
// line in the README that names the classes it uses. (The end-to-end tests play them.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "scene/SlideShow.h"
#include "tools/PackError.h"
#include "tools/SceneDocument.h"

namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Walks the whole description, since objects can be nested at different depths. The set keeps one
// entry for a class used several times.
void CollectClasses(const gwpack::Json& value, std::set<std::string>& classes) {
    if (value.is_object()) {
        const auto named = value.find("Class");
        // The type is checked first because get would throw on a "Class" that is not a string.
        if (named != value.end() && named->is_string()) classes.insert(named->get<std::string>());
        for (const auto& item : value) CollectClasses(item, classes);
    } else if (value.is_array()) {
        for (const auto& item : value) CollectClasses(item, classes);
    }
}

// The README line that shows the picture.
std::string LineWith(const std::string& text, const std::string& needle) {
    const size_t at = text.find(needle);
    if (at == std::string::npos) return "";
    // On the first line there is no newline before the match: rfind returns npos, and adding 1
    // wraps it to 0, the start of the text.
    const size_t start = text.rfind('\n', at) + 1;
    const size_t end = text.find('\n', at);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(Gallery, EveryDescriptionPacksAndIsShownInTheReadmeWithItsClasses) {
    const fs::path scenes = GW_SCENES_DIR;
    const fs::path root = scenes.parent_path();
    const std::string readme = FileText(root / "README.md");
    ASSERT_FALSE(readme.empty());
    std::vector<fs::path> descriptions;
    for (const auto& entry : fs::directory_iterator(scenes / "gallery")) {
        if (entry.path().extension() == ".json") descriptions.push_back(entry.path());
    }
    // Without a lower bound an empty folder would pass, as the loop below would have nothing to
    // check.
    ASSERT_GE(descriptions.size(), 5u);
    for (const fs::path& description : descriptions) {
        const std::string name = description.stem().string();
        SCOPED_TRACE(name);
        const gwpack::Json scene = gwpack::ParseSceneFile(description);
        // A PackError is recorded as a failure without leaving the loop, so one run reports on the
        // other descriptions too. The packed bytes are dropped; what counts is that packing
        // succeeds.
        try {
            gwpack::PackDocument<DS_SlideShow_Light>(
                scene, {.fileLabel = name + ".json",
                        .sceneFolder = description.parent_path(),
                        .commonModule = fs::absolute("common_res.dll")});
        } catch (const gwpack::PackError& error) {
            ADD_FAILURE() << error.what();
        }
        EXPECT_TRUE(fs::is_regular_file(root / "docs" / "gallery" / (name + ".png")))
            << "no picture: run scripts/gallery";
        // The parentheses and folder tie the match to a whole link target, so a picture whose name
        // merely ends in this name is not taken for it.
        const std::string line = LineWith(readme, "(docs/gallery/" + name + ".png)");
        ASSERT_FALSE(line.empty()) << "the README does not show docs/gallery/" << name << ".png";
        std::set<std::string> classes;
        CollectClasses(scene, classes);
        for (const std::string& used : classes) {
            // The backquotes make the name match as a whole: a class whose name begins with this
            // one does not count.
            EXPECT_NE(line.find("`" + used + "`"), std::string::npos) << "the README line does not name " << used;
        }
    }
}

}  // namespace
