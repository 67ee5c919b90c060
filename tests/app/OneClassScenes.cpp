/*
 * Lists the classes in the all-classes scene and builds a small scene document around any one of
 * them. OneClassCuts records slide and object indices, which OneClassScene applies to a fresh read
 * of the same bytes, so the indices stay valid between the two.
 */
#include "tests/app/OneClassScenes.h"

#include <memory>
#include <utility>

#include "document/ClassHeader.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "layers/Light2D.h"
#include "scene/SlideShowDocument.h"
#include "tests/app/AllClassesScene.h"

namespace gwtest {
namespace {

// Writes the item out and reads the class name back from the stream's header. Narrowing character
// by character suits ASCII names only.
std::string ClassNameOf(const DS_IOF_Item& item) {
    DS_IOF_W writer;
    item.Write(writer);
    ResourceBuffer buffer(writer.Bytes().data(), writer.Bytes().size());
    DS_IOF_R<ResourceBuffer> reader(buffer);
    const std::wstring name = ReadClassHeader(reader).name;
    return std::string(name.begin(), name.end());
}

SceneDocument ReadAllClasses() {
    const auto& bytes = AllClassesDocument();
    return LoadDocument<DS_SlideShow_Light, DS_DocResManager>(bytes.data(), bytes.size());
}

// Keeps only the entry at `keep` (none when it is past the end).
template <class List>
void KeepOnly(List& list, size_t keep) {
    // kNone is the largest size_t, so it takes this branch and empties the list.
    if (keep >= list.size()) {
        list.clear();
        return;
    }
    // Moved out first, because clear() would destroy the entry.
    auto kept = std::move(list[keep]);
    list.clear();
    list.push_back(std::move(kept));
}

std::string SlideName(size_t slide) { return "Slide" + std::to_string(slide + 1) + "_"; }

}  // namespace

std::vector<OneClassCut> OneClassCuts() {
    std::vector<OneClassCut> cuts;
    SceneDocument all;
    try {
        all = ReadAllClasses();
    } catch (...) {
        // The list is made while the test program registers its tests: a scene that cannot be
        // packed (common_res.dll not beside the program) must fail one test, not the program.
        return {{"AllClassesSceneUnreadable", OneClassCut::kNone}};
    }
    const auto& slides = all.root->Slides();
    // visual and sound keep their kNone default here, which leaves the layer alone on its slide.
    for (size_t s = 0; s < slides.size(); ++s)
        cuts.push_back({SlideName(s) + "Layer_" + ClassNameOf(*slides[s]->Layer()), s});
    for (size_t s = 0; s < slides.size(); ++s) {
        const auto& visuals = slides[s]->VisualConstructors();
        for (size_t v = 0; v < visuals.size(); ++v)
            cuts.push_back({SlideName(s) + "Object_" + ClassNameOf(*visuals[v]), s, v});
        const auto& sounds = slides[s]->SoundConstructors();
        for (size_t v = 0; v < sounds.size(); ++v)
            cuts.push_back({SlideName(s) + "Sound_" + ClassNameOf(*sounds[v]), s, OneClassCut::kNone, v});
    }
    return cuts;
}

std::vector<uint8_t> OneClassScene(const OneClassCut& cut) {
    SceneDocument document = ReadAllClasses();
    // A second read gives the closing slide its own objects. With cut.slide 0, a single read would
    // make both slides the same object, and clearing one would strip the kept class.
    SceneDocument other = ReadAllClasses();
    auto& slides = document.root->Slides();
    auto kept = slides.at(cut.slide);
    KeepOnly(kept->VisualConstructors(), cut.visual);
    KeepOnly(kept->SoundConstructors(), cut.sound);
    auto rest = other.root->Slides().front();
    rest->VisualConstructors().clear();
    rest->SoundConstructors().clear();
    rest->FadeIn().Set(0);
    rest->Display().Set(1);
    rest->FadeOut().Set(1);
    // The closing slide comes from the other document, but its links still match the resources
    // written below, since both were read from the same bytes.
    slides = {kept, rest};
    document.root->AudioFiles().clear();
    DS_IOF_W writer;
    // The order is fixed: header string, slide show, then resources.
    writer.WriteString(document.header);
    document.root->Write(writer);
    document.resources->Write(writer);
    return writer.TakeBytes();
}

}  // namespace gwtest
