#include "tests/app/AllClassesScene.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "document/ReaderRegistry.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "layers/Light2D.h"
#include "scene/ABObjConstructor.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "scene/SlideShowDocument.h"
#include "tests/document/SampleDocument.h"
#include "tools/SceneDocument.h"

namespace gwtest {
namespace {

namespace fs = std::filesystem;

template <class Root>
void AddNames(std::vector<std::wstring>& names) {
    for (const auto& [name, factory] : IOF_Virtual_ReaderII<Root>::Entries()) names.push_back(name);
}

// The sample document's objects that are the player's own classes (its stand-ins for a class
// answer with another kind), as the player's readers read them back from their own records.
std::vector<std::unique_ptr<DS_ABObj_Constructor>> SampleObjectsMissingFrom(const std::vector<uint8_t>& document) {
    const std::vector<uint8_t> sampleBytes = sample::BuildDocument(48);
    auto sampleDocument = LoadDocument<sample::Show, sample::Resources>(sampleBytes.data(), sampleBytes.size());
    std::vector<std::unique_ptr<DS_ABObj_Constructor>> objects;
    std::vector<std::wstring> taken;
    for (const auto& slide : sampleDocument.root->slides) {
        for (const auto* list : {&slide->visuals, &slide->sounds}) {
            for (const auto& object : *list) {
                const std::wstring name = object->Kind();
                if (!IOF_Virtual_Reader::Find(name) || HoldsClassHeader(document, name)) continue;
                if (std::find(taken.begin(), taken.end(), name) != taken.end()) continue;
                DS_IOF_W writer;
                object->Write(writer);
                ResourceBuffer buffer(writer.Bytes().data(), writer.Bytes().size());
                DS_IOF_R<ResourceBuffer> reader(buffer);
                objects.push_back(ReadConstructor(reader));
                taken.push_back(name);
            }
        }
    }
    return objects;
}

fs::path Description() { return fs::path(GW_SCENES_DIR) / "reliability.json"; }

std::vector<uint8_t> Pack(const gwpack::Json& scene) {
    return gwpack::PackDocument<DS_SlideShow_Light>(
        scene, {.fileLabel = "reliability.json",
                .sceneFolder = Description().parent_path(),
                .commonModule = fs::absolute("common_res.dll")});
}

bool IsFileField(const std::string& key) {
    if (key.size() >= 7 && key.compare(key.size() - 7, 7, "Picture") == 0) return true;
    // (A mask, and the files a stream of 3D objects carries itself, take paths only.)
    for (const char* file : {"Mesh", "BodyMesh", "Wav", "Pattern"})
        if (key == file) return true;
    return false;
}

// The number of a resource a link names ({"Common": id}) and the object's class: they say which
// file or class, not a value of the scene, and a description naming none does not pack.
bool IsResourceId(const std::string& key) {
    for (const char* name : {"Class", "Common", "Id", "Program"})
        if (key == name) return true;
    return false;
}

// The byte fields (strip, mask, bump-map and area flags).
bool IsFlag(const std::string& key) { return key.size() >= 4 && key.compare(key.size() - 4, 4, "Flag") == 0; }

// Changes every value below `value` the way `kind` says; `key` is the field's name.
void MakeAbsurd(gwpack::Json& value, const std::string& key, AbsurdValues kind) {
    if (kind == AbsurdValues::SelfReference && IsFileField(key)) {
        value = gwpack::Json{{"Program", 107}};
        return;
    }
    if (value.is_object()) {
        for (auto& [name, member] : value.items()) MakeAbsurd(member, name, kind);
    } else if (value.is_array()) {
        for (auto& member : value) MakeAbsurd(member, key, kind);
    } else if (value.is_number_integer() && !IsResourceId(key)) {
        // Counts take any unsigned value; other fields may be signed; flags are bytes.
        if (kind == AbsurdValues::Huge) {
            if (IsFlag(key)) value = 255;
            else value = key.find("Count") != std::string::npos ? 4000000000u : 2147483647u;
        }
        if (kind == AbsurdValues::Zero) value = 0;
        if (kind == AbsurdValues::DamagedThirdByte && !IsFlag(key) && value.get<int64_t>() >= 0)
            value = value.get<int64_t>() | 0x240000;
    } else if (value.is_number_float() && kind == AbsurdValues::Negative) {
        value = -1000.5;
    }
}

std::vector<uint8_t> MakeDocument() {
    std::vector<uint8_t> packed = Pack(gwpack::ParseSceneFile(Description()));
    auto extra = SampleObjectsMissingFrom(packed);
    if (extra.empty()) return packed;
    // The newcomers join the first slide; the resources stay as packed.
    SceneDocument document = LoadDocument<DS_SlideShow_Light, DS_DocResManager>(packed.data(), packed.size());
    auto& visuals = document.root->Slides().front()->VisualConstructors();
    for (auto& object : extra) visuals.push_back(std::move(object));
    DS_IOF_W writer;
    writer.WriteString(document.header);
    document.root->Write(writer);
    document.resources->Write(writer);
    return writer.TakeBytes();
}

}  // namespace

std::vector<uint8_t> AbsurdDocument(AbsurdValues kind, const std::string& onlyClass) {
    gwpack::Json scene = gwpack::ParseSceneFile(Description());
    for (auto& slide : scene["Slides"]) {
        if (onlyClass.empty()) {
            MakeAbsurd(slide, "", kind);
            continue;
        }
        for (const char* list : {"Visuals", "Sounds"}) {
            if (!slide.contains(list)) continue;
            for (auto& object : slide[list])
                if (object["Class"] == onlyClass) MakeAbsurd(object, "", kind);
        }
        if (slide["Layer"].value("Class", "") == onlyClass) MakeAbsurd(slide["Layer"], "", kind);
    }
    return Pack(scene);
}

const std::vector<uint8_t>& AllClassesDocument() {
    static const std::vector<uint8_t> document = MakeDocument();
    return document;
}

std::vector<std::wstring> RegisteredClassNames() {
    std::vector<std::wstring> names;
    AddNames<DS_ABObj_Constructor>(names);
    AddNames<DS_2D_Light>(names);
    AddNames<DS_SlideContainer>(names);
    return names;
}

size_t ClassHeaderOffset(const std::vector<uint8_t>& bytes, const std::wstring& name) {
    DS_IOF_W writer;
    writer.WriteString(name);
    const auto& needle = writer.Bytes();
    return static_cast<size_t>(std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) - bytes.begin());
}

bool HoldsClassHeader(const std::vector<uint8_t>& bytes, const std::wstring& name) {
    return ClassHeaderOffset(bytes, name) < bytes.size();
}

float AllClassesShowSeconds() {
    const auto& bytes = AllClassesDocument();
    SceneDocument document = LoadDocument<DS_SlideShow_Light, DS_DocResManager>(bytes.data(), bytes.size());
    float seconds = 0;
    for (const auto& slide : document.root->Slides())
        seconds += static_cast<float>(slide->FadeInSeconds() + slide->DisplaySeconds() + slide->FadeOutSeconds());
    return seconds;
}

}  // namespace gwtest
