/*
 * Keeps a scene being edited as a live slide show together with the set of files it uses, and
 * turns it from and into its JSON, picture-folder and binary forms. Opening and building from a
 * folder both end in FromJson, which fills the show through the packer's field code. After that an
 * item is reached by an address: Exists checks it, and ClassOf, SlotsOf and Title build on that
 * check. New and copied items belong to nobody until an Insert or Replace call puts them into the
 * show. Document and SlideDocument write the show out with the same file set that the contexts
 * fill.
 */
#include "maker/SceneModel.h"

#include <algorithm>
#include <cwctype>
#include <stdexcept>

#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "sound/SoundConstructors.h"
#include "tools/SceneDocument.h"
#include "tools/WideText.h"

namespace maker {

// Writes the item to bytes and builds a second object from them, so the copy holds just what the
// stored form holds. The reader returns a Root pointer to whatever class the bytes name, so a
// derived class survives the trip. The bytes stay in a local because the buffer is built on their
// address.
template <class Root>
std::unique_ptr<Root> CopyThroughStream(const Root& item) {
    DS_IOF_W writer;
    item.Write(writer);
    const std::vector<uint8_t> bytes = writer.TakeBytes();
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> reader(buffer);
    return gw::ReadPolymorphic<Root>(reader);
}

// The header only declares the template, so other source files can link against just these three
// roots. A copy of another root type needs its own line here.
template std::unique_ptr<DS_ABObj_Constructor> CopyThroughStream(const DS_ABObj_Constructor&);
template std::unique_ptr<DS_2D_Light> CopyThroughStream(const DS_2D_Light&);
template std::unique_ptr<DS_SlideContainer> CopyThroughStream(const DS_SlideContainer&);

namespace {

// Works one wchar_t at a time and takes the text by value, so the caller's string is left as it
// was. It serves comparing and sorting; the result is not meant to be shown.
std::wstring LowerCase(std::wstring text) {
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// The slide of a new scene or of a picture: the player's own defaults, named.
Json PictureSlideJson(const std::string& name, const Json& picture) {
    // With a null picture neither "Picture" nor "Camera" is written, and the layer stays at its
    // class's own values for both.
    Json layer{{"Class", "DS_2D_Light"}};
    if (!picture.is_null()) {
        layer["Picture"] = picture;
        // A photograph is shown with a gentle zoom and pan, and each slide fades into the next.
        layer["Camera"] = Json{{"Motion", 1}, {"Zoom", 110}, {"PanSpeed", 30}};
    }
    return Json{{"Name", name}, {"FadeIn", 2}, {"FadeOut", 2}, {"Layer", layer}};
}

}  // namespace

// The second initializer reads the member commonModule_, since the parameter has already been
// moved from. This holds because commonModule_ is declared before files_ in the class; swapping
// the two declarations would hand an unset path to the file set.
SceneModel::SceneModel(fs::path commonModule)
    : commonModule_(std::move(commonModule)),
      files_(std::make_unique<gwpack::EmbeddedFiles>(fs::path(), commonModule_)),
      show_(std::make_unique<DS_SlideShow_Light>()) {}

SceneModel::~SceneModel() = default;

// Builds the model in a fixed order: paths, file set, context, stored document, show, then the
// checks. A throw at any step destroys the half-filled model, so the caller gets a checked scene
// or an exception.
std::unique_ptr<SceneModel> SceneModel::FromJson(const Json& json, const fs::path& description,
                                                 const fs::path& commonModule) {
    auto model = std::make_unique<SceneModel>(commonModule);
    model->description_ = description;
    model->folder_ = description.parent_path();
    // The constructor made a file set with no folder, so it is replaced by one that knows where
    // relative paths start. This must come before Context(), which takes the raw pointer of the
    // current set.
    model->files_ = std::make_unique<gwpack::EmbeddedFiles>(model->folder_, commonModule);
    // Only a scene being opened may name files that are not there; a file chosen later must be.
    model->files_->TolerateMissingFiles(true);
    gwpack::PackContext context = model->Context();
    // An unpacked screen saver's description states what its document stored.
    if (json.is_object() && json.contains("Document")) gwpack::ApplyStoredDocument(json["Document"], *model->files_, context);
    // "Document" was dealt with just above and is no field of the show to be set here, so its name
    // is passed along separately.
    gwpack::ApplySection(json, *model->show_, context, {"Document"});
    model->files_->TolerateMissingFiles(false);
    // Files may be missing, but a slide without a layer is refused at once, since the editor
    // addresses a layer on each slide.
    for (const auto& slide : model->show_->Slides()) {
        if (!slide || !slide->Layer()) throw gwpack::PackError(model->Label() + ": every slide needs a layer");
    }
    if (model->show_->Slides().empty()) throw gwpack::PackError(model->Label() + ": the scene has no slide");
    return model;
}

std::unique_ptr<SceneModel> SceneModel::Open(const fs::path& description, const fs::path& commonModule) {
    return FromJson(gwpack::ParseSceneFile(description), description, commonModule);
}

// Looks at the folder itself and not at its subfolders. A folder that cannot be opened gives an
// empty list, because the iterator is made with an error code and then starts at its end.
std::vector<fs::path> SceneModel::PicturesIn(const fs::path& folder) {
    static const std::wstring kExtensions[] = {L".png", L".jpg", L".jpeg", L".bmp", L".gif", L".dds"};
    std::vector<fs::path> pictures;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        const std::wstring extension = LowerCase(entry.path().extension().wstring());
        if (std::find(std::begin(kExtensions), std::end(kExtensions), extension) != std::end(kExtensions)) {
            pictures.push_back(entry.path());
        }
    }
    // Names are compared character by character without regard to case, not by number:
    // "Slide10.png" comes before "slide2.png" because '1' sorts before '2'.
    std::sort(pictures.begin(), pictures.end(), [](const fs::path& a, const fs::path& b) {
        return LowerCase(a.filename().wstring()) < LowerCase(b.filename().wstring());
    });
    return pictures;
}

// Describes the pictures as JSON and reads that like an opened file, so these slides pass the same
// checks. The slide is named by the file's stem: "beach.jpg" gives a slide "beach" whose picture
// is "beach.jpg".
std::unique_ptr<SceneModel> SceneModel::FromPictureFolder(const fs::path& folder, const fs::path& commonModule) {
    Json slides = Json::array();
    for (const fs::path& picture : PicturesIn(folder)) {
        slides.push_back(PictureSlideJson(gwpack::Utf8FromWide(picture.stem().wstring()),
                                          gwpack::Utf8FromWide(picture.filename().wstring())));
    }
    if (slides.empty()) {
        throw gwpack::PackError(gwpack::Utf8FromWide(folder.wstring()) + ": the folder holds no pictures");
    }
    // Not yet saved: the scene's files are named relative to the folder, where it will be saved.
    auto model = FromJson(Json{{"Slides", slides}}, folder / L"scene.json", commonModule);
    // FromJson has already taken folder_ from the made-up path, so relative names keep working.
    // Clearing the description makes Label() say "(new scene)".
    model->description_.clear();
    return model;
}

// The context points to files_ without owning it, so it must not outlive the model. Each call
// starts a new place that holds only the scene's label.
gwpack::PackContext SceneModel::Context() { return gwpack::PackContext{gwpack::PackPlace(Label()), files_.get()}; }

std::string SceneModel::Label() const {
    return description_.empty() ? std::string("(new scene)") : gwpack::Utf8FromWide(description_.filename().wstring());
}

// Gives 0 for a slide out of range and for the Slide and Layer roles, so loops may use it as a
// bound without checking first.
size_t SceneModel::ObjectCount(size_t slide, ItemRole role) {
    if (slide >= SlideCount()) return 0;
    if (role == ItemRole::Visual) return Slide(slide).VisualConstructors().size();
    if (role == ItemRole::Sound) return Slide(slide).SoundConstructors().size();
    return 0;
}

// The check the address-taking methods rely on before they dereference. For the Slide and Layer
// roles the index is ignored; for objects it must lie below the size of the role's own list.
bool SceneModel::Exists(const ItemAddress& item) const {
    if (item.slide >= show_->Slides().size()) return false;
    DS_SlideContainer& slide = *show_->Slides()[item.slide];
    switch (item.role) {
        case ItemRole::Slide: return true;
        case ItemRole::Layer: return slide.Layer() != nullptr;
        case ItemRole::Visual: return item.index < slide.VisualConstructors().size();
        case ItemRole::Sound: return item.index < slide.SoundConstructors().size();
    }
    return false;
}

// The pointer is borrowed from the slide's list and is good only while the object stays there.
// RemoveObject hands the object to its caller, who then decides how long it lives.
DS_ABObj_Constructor* SceneModel::Object(const ItemAddress& item) {
    if (!Exists(item) || !item.IsObject()) return nullptr;
    auto& list = item.role == ItemRole::Visual ? Slide(item.slide).VisualConstructors() : Slide(item.slide).SoundConstructors();
    return list[item.index].get();
}

std::wstring SceneModel::ClassOf(const ItemAddress& item) {
    if (!Exists(item)) return {};
    switch (item.role) {
        case ItemRole::Slide: return gwpack::PackableFamily<DS_SlideContainer>::NameOf(Slide(item.slide));
        case ItemRole::Layer: return gwpack::PackableFamily<DS_2D_Light>::NameOf(*Slide(item.slide).Layer());
        // Only Visual and Sound get here, and Exists has accepted the address, so Object cannot
        // return null.
        default: return gwpack::PackableFamily<DS_ABObj_Constructor>::NameOf(*Object(item));
    }
}

// The slots are bound to the live item: applying or restoring one changes the scene directly. They
// must not be used once the item is gone, so fetch them anew after a structural change.
std::vector<FieldSlot> SceneModel::SlotsOf(const ItemAddress& item) {
    if (!Exists(item)) return {};
    switch (item.role) {
        case ItemRole::Slide: return gwpack::FieldSlotsOf<DS_SlideContainer>(Slide(item.slide));
        case ItemRole::Layer: return gwpack::FieldSlotsOf<DS_2D_Light>(*Slide(item.slide).Layer());
        default: return gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*Object(item));
    }
}

// The result points into the given vector, so the caller must keep that vector in a variable and
// not pass a temporary one.
const FieldSlot* SceneModel::Find(const std::vector<FieldSlot>& slots, const std::string& name) {
    for (const FieldSlot& slot : slots) {
        if (slot.name == name) return &slot;
    }
    return nullptr;
}

// A slide named "Beach" shows as "Beach", while an object named "Snow" shows as "Snow" followed by
// its class in brackets. A layer's name is not looked up here, so a layer shows its class.
std::string SceneModel::Title(const ItemAddress& item) {
    if (!Exists(item)) return {};
    std::wstring name;
    if (item.role == ItemRole::Slide) name = Slide(item.slide).Name().Value();
    if (item.IsObject()) name = Object(item)->Name();
    const std::string className = gwpack::Utf8FromWide(ClassOf(item));
    if (name.empty()) return className;
    return gwpack::Utf8FromWide(name) + (item.role == ItemRole::Slide ? "" : " (" + className + ")");
}

// A position equal to the slide count appends. The checks come before the insertion, so a refused
// call leaves the show as it was.
void SceneModel::InsertSlide(size_t at, SharedHandle<DS_SlideContainer> slide) {
    auto& slides = show_->Slides();
    if (at > slides.size() || !slide) throw std::out_of_range("slide position");
    slides.insert(slides.begin() + static_cast<ptrdiff_t>(at), std::move(slide));
}

SharedHandle<DS_SlideContainer> SceneModel::RemoveSlide(size_t at) {
    auto& slides = show_->Slides();
    if (at >= slides.size()) throw std::out_of_range("slide position");
    // The handle is copied before the erase, so the slide lives on for the caller, who may insert
    // it again.
    SharedHandle<DS_SlideContainer> slide = slides[at];
    slides.erase(slides.begin() + static_cast<ptrdiff_t>(at));
    return slide;
}

// The object is taken by value: if the position is refused, it is destroyed as the exception
// leaves. A position equal to the list's size appends.
void SceneModel::InsertObject(size_t slide, ItemRole role, size_t at, std::unique_ptr<DS_ABObj_Constructor> object) {
    if (slide >= SlideCount() || !object || !(role == ItemRole::Visual || role == ItemRole::Sound)) {
        throw std::out_of_range("object position");
    }
    auto& list = role == ItemRole::Visual ? Slide(slide).VisualConstructors() : Slide(slide).SoundConstructors();
    if (at > list.size()) throw std::out_of_range("object position");
    list.insert(list.begin() + static_cast<ptrdiff_t>(at), std::move(object));
}

std::unique_ptr<DS_ABObj_Constructor> SceneModel::RemoveObject(size_t slide, ItemRole role, size_t at) {
    // Exists also accepts slide and layer addresses, so the role is tested separately; otherwise a
    // Layer address would fall through to the sound list.
    if (!Exists(ItemAddress{slide, role, at}) || !(role == ItemRole::Visual || role == ItemRole::Sound)) {
        throw std::out_of_range("object position");
    }
    auto& list = role == ItemRole::Visual ? Slide(slide).VisualConstructors() : Slide(slide).SoundConstructors();
    // Moving the object out leaves a null entry in the list, which the erase on the next line
    // takes away.
    std::unique_ptr<DS_ABObj_Constructor> object = std::move(list[at]);
    list.erase(list.begin() + static_cast<ptrdiff_t>(at));
    return object;
}

// A null layer is refused, which keeps the rule FromJson checks, that a slide has a layer. The old
// handle is taken before SetLayer so that the caller can put it back.
SharedHandle<DS_2D_Light> SceneModel::ReplaceLayer(size_t slide, SharedHandle<DS_2D_Light> layer) {
    if (slide >= SlideCount() || !layer) throw std::out_of_range("slide position");
    SharedHandle<DS_2D_Light> old = Slide(slide).Layer();
    Slide(slide).SetLayer(std::move(layer));
    return old;
}

// Finds the class's maker by name and runs it on an empty JSON object, so no field is given a
// value of its own. The object is not in the show until InsertObject is called.
std::unique_ptr<DS_ABObj_Constructor> SceneModel::MakeObject(const std::wstring& className) {
    const auto& classes = gwpack::PackableFamily<DS_ABObj_Constructor>::Classes();
    const auto make = classes.find(className);
    if (make == classes.end()) throw gwpack::PackError("unknown class \"" + gwpack::Utf8FromWide(className) + "\"");
    gwpack::PackContext context = Context();
    // The packer's defaults: its object keys are numbered within this scene, so unique in it.
    return make->second(Json::object(), context);
}

SharedHandle<DS_2D_Light> SceneModel::MakeLayer(const std::wstring& className) {
    const auto& classes = gwpack::PackableFamily<DS_2D_Light>::Classes();
    const auto make = classes.find(className);
    if (make == classes.end()) throw gwpack::PackError("unknown layer class \"" + gwpack::Utf8FromWide(className) + "\"");
    gwpack::PackContext context = Context();
    // release() gives the layer up to the shared handle, so that only one owner remains to delete
    // it.
    return SharedHandle<DS_2D_Light>(make->second(Json::object(), context).release());
}

std::string SceneModel::WrittenPath(const fs::path& file) const {
    const fs::path folder = Folder();
    if (!folder.empty()) {
        std::error_code error;
        const fs::path relative = fs::relative(file, folder, error);
        if (!error && !relative.empty() && *relative.begin() != L"..") {
            return gwpack::Utf8FromWide(relative.generic_wstring());
        }
    }
    return gwpack::Utf8FromWide(fs::absolute(file).wstring());
}

// An empty path becomes a null picture, which gives a slide with its layer's default picture and
// no camera motion.
SharedHandle<DS_SlideContainer> SceneModel::MakePictureSlide(const fs::path& picture) {
    const Json json = PictureSlideJson(gwpack::Utf8FromWide(picture.stem().wstring()),
                                       picture.empty() ? Json() : Json(WrittenPath(picture)));
    gwpack::PackContext context = Context();
    auto slide = gwpack::PackableFamily<DS_SlideContainer>::Classes().at(DS_SlideContainer::kClassName)(json, context);
    return SharedHandle<DS_SlideContainer>(slide.release());
}

SharedHandle<DS_SlideContainer> SceneModel::CopySlide(size_t slide) {
    auto copy = CopyThroughStream<DS_SlideContainer>(Slide(slide));
    // The copied objects come back with the identity stored for the originals, so those in both
    // lists are renewed before the copy can join the show.
    for (auto* list : {&copy->VisualConstructors(), &copy->SoundConstructors()}) {
        for (auto& object : *list) object->Renew();
    }
    return SharedHandle<DS_SlideContainer>(copy.release());
}

std::unique_ptr<DS_ABObj_Constructor> SceneModel::CopyObject(const DS_ABObj_Constructor& object) {
    auto copy = CopyThroughStream<DS_ABObj_Constructor>(object);
    // An object's own identity (its effect pictures and render targets) is not shared.
    copy->Renew();
    return copy;
}

SharedHandle<DS_2D_Light> SceneModel::CopyLayer(const DS_2D_Light& layer) {
    return SharedHandle<DS_2D_Light>(CopyThroughStream<DS_2D_Light>(layer).release());
}

// Goes by the object's real class, so classes derived from the sound class count as sounds too.
bool SceneModel::IsSound(const DS_ABObj_Constructor& object) {
    return dynamic_cast<const DS_Sound_Ctrl*>(&object) != nullptr;
}

// Lists missing files slide by slide: the slide's own fields, then its layer, visuals and sounds.
// The answer is worked out anew on each call, so it follows edits.
std::vector<MissingFile> SceneModel::MissingFiles() {
    std::vector<MissingFile> missing;
    for (size_t s = 0; s < SlideCount(); ++s) {
        std::vector<ItemAddress> items{{s, ItemRole::Slide, 0}, {s, ItemRole::Layer, 0}};
        for (size_t i = 0; i < ObjectCount(s, ItemRole::Visual); ++i) items.push_back({s, ItemRole::Visual, i});
        for (size_t i = 0; i < ObjectCount(s, ItemRole::Sound); ++i) items.push_back({s, ItemRole::Sound, i});
        for (const ItemAddress& item : items) {
            for (const FieldSlot& slot : SlotsOf(item)) {
                if (!slot.link) continue;
                const LinkKey key = slot.link();
                // An empty path means that the field names no file, which is not the same as a
                // missing one.
                if (key.path.empty() || files_->Embeds(key)) continue;
                missing.push_back(MissingFile{item, slot.name, gwpack::Utf8FromWide(key.path)});
            }
        }
    }
    return missing;
}

// The same test as MissingFiles for one item, stopping at the first hit. An address that does not
// exist has no slots and gives false.
bool SceneModel::ItemHasMissingFile(const ItemAddress& item) {
    for (const FieldSlot& slot : SlotsOf(item)) {
        if (!slot.link) continue;
        const LinkKey key = slot.link();
        if (!key.path.empty() && !files_->Embeds(key)) return true;
    }
    return false;
}

std::vector<uint8_t> SceneModel::Document() {
    return gwpack::DocumentOf(*show_, *files_, gwpack::PackPlace(Label()));
}

std::vector<uint8_t> SceneModel::SlideDocument(size_t slide) {
    // A show of its own sharing the one slide: the slide itself is written, not copied.
    DS_SlideShow_Light single;
    // at() throws std::out_of_range for a bad position. Settings kept by the show itself are not
    // taken along; this one has the defaults.
    single.Slides().push_back(show_->Slides().at(slide));
    return gwpack::DocumentOf(single, *files_, gwpack::PackPlace(Label()));
}

// Writes the show alone, without gathering its files, so a change to a file's contents on disk
// does not by itself alter the result.
std::vector<uint8_t> SceneModel::StoredShow() const {
    DS_IOF_W writer;
    gw::WriteSection(*show_, writer);
    return writer.TakeBytes();
}

}  // namespace maker
