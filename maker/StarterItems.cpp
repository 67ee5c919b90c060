/*
 * Makes new objects and layers that suit the slide they are meant for. Each is made at its class's
 * defaults by the model, then gets starter values scaled to the slide's present picture; an object
 * also takes in common resource bytes and the caller's own values. Nothing is inserted here: the
 * caller receives the item and puts it into the scene.
 */
#include "maker/StarterItems.h"

#include <algorithm>
#include <cwctype>

#include "document/ResourceRecord.h"
#include "document/StarterValues.h"
#include "maker/MediaFacts.h"
#include "maker/QuickScene.h"
#include "tools/PackError.h"
#include "tools/ResourceModule.h"
#include "tools/StarterValues.h"
#include "tools/WideText.h"

namespace maker {
namespace {

gwpack::PictureExtent ExtentOf(SIZE size) {
    return {static_cast<double>(size.cx), static_cast<double>(size.cy)};
}

// The scope adds the field's name to the place, so an error tells which field was refused. Fail
// must leave by an exception, because the slot is dereferenced right after it.
void ApplyOwn(const std::vector<FieldSlot>& slots, const Json& own, gwpack::PackContext& context) {
    for (const auto& [name, value] : own.items()) {
        gwpack::PackPlace::Scope scope(context.place, name);
        const FieldSlot* slot = SceneModel::Find(slots, name);
        if (!slot) context.place.Fail("the class has no such field");
        slot->apply(value, context);
    }
}

// A file carried by value that a starter names as a common resource (the falling objects' shape
// and picture) also carries that resource's bytes: the player takes the module's resource where
// the module is beside it, and the bytes in a screen saver that stands alone.
void CarryCommonRecords(const std::vector<FieldSlot>& slots, const fs::path& commonModule) {
    // Opened only when the first field needs it, so most classes without such a file never load
    // the module.
    std::unique_ptr<gwpack::ResourceModule> module;
    for (const FieldSlot& slot : slots) {
        if (slot.kind != gwpack::FieldKind::File) continue;
        // Files by value are records or named blobs: a record reads and writes back the same.
        const std::vector<uint8_t> stored = slot.stored();
        ResourceRecord record;
        try {
            ResourceBuffer buffer(stored.data(), stored.size());
            DS_IOF_R<ResourceBuffer> in(buffer);
            gw::ReadField(in, record);
            DS_IOF_W again;
            gw::WriteField(again, record);
            // Bytes that do not write back identically were not a record but something that merely
            // could be read as one, and are left alone.
            if (again.TakeBytes() != stored) continue;
        } catch (...) {
            continue;
        }
        std::wstring name = record.module;
        std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
        // A record that already has its bytes is kept. The name was lowered first, so
        // "Common_Res.dll" and "common_res.dll" are treated alike.
        if (record.data || name != gwpack::EmbeddedFiles::kCommonModuleName) continue;
        if (!module) module = std::make_unique<gwpack::ResourceModule>(commonModule);
        const auto bytes = module->Bytes(L"DDS", record.id);
        if (!bytes || bytes->empty()) continue;
        // Size and data are set together so that they agree. The module name and id stay in the
        // record, so the resource can still be found by them.
        record.size = static_cast<int32_t>(bytes->size());
        record.data = RecordBytes::CopyOf(bytes->data(), bytes->size());
        DS_IOF_W out;
        gw::WriteField(out, record);
        slot.restore(out.TakeBytes());
    }
}

}  // namespace

// Starts from the starter picture's size and replaces it only when the whole chain works: slide,
// "Picture" field, readable file, and a width and height above zero. Starter values are therefore
// not placed on an empty area.
SIZE SlidePictureSize(SceneModel& model, size_t slide) {
    SIZE size{gw::kStarterPictureWidth, gw::kStarterPictureHeight};
    const auto slots = model.SlotsOf({slide, ItemRole::Layer, 0});
    if (const FieldSlot* picture = SceneModel::Find(slots, "Picture"); picture && picture->link) {
        if (const auto bytes = LinkedBytes(picture->link(), model.Folder(), model.CommonModule())) {
            if (const auto read = PictureSize(*bytes); read && read->cx > 0 && read->cy > 0) size = *read;
        }
    }
    return size;
}

std::unique_ptr<DS_ABObj_Constructor> MakeStarterObject(SceneModel& model, const std::wstring& className, size_t slide,
                                                        const Json& own) {
    auto object = model.MakeObject(className);
    const std::vector<FieldSlot> slots = gwpack::FieldSlotsOf<DS_ABObj_Constructor>(*object);
    gwpack::PackContext context = model.Context();
    const std::string name = gwpack::Utf8FromWide(className);
    gwpack::PackPlace::Scope scope(context.place, name);
    gwpack::ApplyStarterValues(name, slots, ExtentOf(SlidePictureSize(model, slide)), context);
    CarryCommonRecords(slots, model.CommonModule());
    // Own values come last so that they win over the starter values.
    ApplyOwn(slots, own, context);
    return object;
}

// The size is that of the layer now on the slide, so call this before ReplaceLayer puts the new
// one in.
SharedHandle<DS_2D_Light> MakeStarterLayer(SceneModel& model, const std::wstring& className, size_t slide) {
    SharedHandle<DS_2D_Light> layer = model.MakeLayer(className);
    const std::vector<FieldSlot> slots = gwpack::FieldSlotsOf<DS_2D_Light>(*layer);
    gwpack::PackContext context = model.Context();
    const std::string name = gwpack::Utf8FromWide(className);
    gwpack::PackPlace::Scope scope(context.place, name);
    gwpack::ApplyStarterValues(name, slots, ExtentOf(SlidePictureSize(model, slide)), context);
    return layer;
}

}  // namespace maker
