#pragma once
// The scene being edited: the same slide show, layers and constructors the player plays, made
// from a scene description by the packer's own reader, and the files they use as the packer
// gathers them. The editor reads and changes objects only through their field lists (field
// slots), so it knows nothing about any class of its own.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/ReaderRegistry.h"
#include "layers/Light2D.h"
#include "scene/ABObjConstructor.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "tools/EmbeddedFiles.h"
#include "tools/JsonFields.h"

namespace maker {

namespace fs = std::filesystem;
using gwpack::FieldSlot;
using gwpack::Json;

// Which item of the scene: a slide itself, its layer, or one of its objects.
enum class ItemRole { Slide, Layer, Visual, Sound };

struct ItemAddress {
    size_t slide = 0;
    ItemRole role = ItemRole::Slide;
    size_t index = 0;  // within the slide's visuals or sounds
    bool operator==(const ItemAddress&) const = default;
    bool IsObject() const { return role == ItemRole::Visual || role == ItemRole::Sound; }
};

// A field whose file is not there: the item, the field and the path as written.
struct MissingFile {
    ItemAddress item;
    std::string field;
    std::string path;
};

class SceneModel {
public:
    // A new scene: one slide on a plain layer with the default picture.
    explicit SceneModel(fs::path commonModule);
    ~SceneModel();
    SceneModel(const SceneModel&) = delete;
    SceneModel& operator=(const SceneModel&) = delete;

    // Reads a scene description with the packer's reader. Files that are missing are noted
    // (MissingFiles), anything else wrong throws PackError naming the file, slide and field.
    static std::unique_ptr<SceneModel> Open(const fs::path& description, const fs::path& commonModule);
    // Reads a description given as JSON, as if it were the file `description`.
    static std::unique_ptr<SceneModel> FromJson(const Json& json, const fs::path& description,
                                                const fs::path& commonModule);
    // A new scene with one slide per picture of the folder, in name order.
    static std::unique_ptr<SceneModel> FromPictureFolder(const fs::path& folder, const fs::path& commonModule);
    // The pictures of a folder the editor turns into slides, in name order.
    static std::vector<fs::path> PicturesIn(const fs::path& folder);

    DS_SlideShow_Light& Show() { return *show_; }
    const DS_SlideShow_Light& Show() const { return *show_; }
    size_t SlideCount() const { return show_->Slides().size(); }
    DS_SlideContainer& Slide(size_t index) { return *show_->Slides().at(index); }
    size_t ObjectCount(size_t slide, ItemRole role);

    // The description file (empty for a new scene).
    const fs::path& Description() const { return description_; }
    // The folder the scene's relative file paths start from: that of the description it was read
    // from, or of the pictures it was made of (empty for a new scene, whose files are named by
    // absolute paths). Saving elsewhere does not move it: the objects, and the stored values the
    // undo history keeps, go on naming their files as they were read, and the description writer
    // names each file from wherever the description is saved.
    const fs::path& Folder() const { return folder_; }
    const fs::path& CommonModule() const { return commonModule_; }
    // Saved under another name, perhaps in another folder.
    void SetDescription(fs::path description) { description_ = std::move(description); }

    gwpack::EmbeddedFiles& Files() { return *files_; }
    // A context for applying values written as in a description: files go to this scene.
    gwpack::PackContext Context();
    std::string Label() const;

    bool Exists(const ItemAddress& item) const;
    // The class name of an item ("DS_SlideContainer" for a slide).
    std::wstring ClassOf(const ItemAddress& item);
    // The item's fields; empty for an address that does not exist.
    std::vector<FieldSlot> SlotsOf(const ItemAddress& item);
    // The slot of that name, or null (the vector keeps it).
    static const FieldSlot* Find(const std::vector<FieldSlot>& slots, const std::string& name);
    // What the item shows in lists: its name when it has one, else its class.
    std::string Title(const ItemAddress& item);

    // Structure. Positions are checked; out-of-range positions throw std::out_of_range.
    void InsertSlide(size_t at, SharedHandle<DS_SlideContainer> slide);
    SharedHandle<DS_SlideContainer> RemoveSlide(size_t at);
    void InsertObject(size_t slide, ItemRole role, size_t at, std::unique_ptr<DS_ABObj_Constructor> object);
    std::unique_ptr<DS_ABObj_Constructor> RemoveObject(size_t slide, ItemRole role, size_t at);
    SharedHandle<DS_2D_Light> ReplaceLayer(size_t slide, SharedHandle<DS_2D_Light> layer);

    // New items at their class's defaults (PackError for an unknown class).
    std::unique_ptr<DS_ABObj_Constructor> MakeObject(const std::wstring& className);
    SharedHandle<DS_2D_Light> MakeLayer(const std::wstring& className);
    SharedHandle<DS_SlideContainer> MakePictureSlide(const fs::path& picture);
    // Copies through the stored form, as a document would hold them.
    SharedHandle<DS_SlideContainer> CopySlide(size_t slide);
    std::unique_ptr<DS_ABObj_Constructor> CopyObject(const DS_ABObj_Constructor& object);
    SharedHandle<DS_2D_Light> CopyLayer(const DS_2D_Light& layer);
    // Sounds play WAV files; everything else is drawn.
    static bool IsSound(const DS_ABObj_Constructor& object);
    DS_ABObj_Constructor* Object(const ItemAddress& item);

    // Every field that names a file this scene does not hold.
    std::vector<MissingFile> MissingFiles();
    bool ItemHasMissingFile(const ItemAddress& item);

    // The scene document the player reads (the whole show, or one slide of it). PackError when
    // it cannot be played.
    std::vector<uint8_t> Document();
    std::vector<uint8_t> SlideDocument(size_t slide);
    // The stored form of the whole show, for comparing two scenes.
    std::vector<uint8_t> StoredShow() const;

    // The written path of a file chosen by the user: relative to the scene's folder (Folder())
    // when it lies inside it, else absolute.
    std::string WrittenPath(const fs::path& file) const;

private:
    fs::path description_;
    fs::path folder_;
    fs::path commonModule_;
    std::unique_ptr<gwpack::EmbeddedFiles> files_;
    std::unique_ptr<DS_SlideShow_Light> show_;
};

// The stored form of an item of the scene and back (through the player's readers).
template <class Root>
std::unique_ptr<Root> CopyThroughStream(const Root& item);

}  // namespace maker
