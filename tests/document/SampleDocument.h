/*
 * Defines the sample's object tree and its stored layout together: a class lists its fields once,
 * in a Fields template, and that list serves both reading and writing. The virtual Write calls
 * gw::WriteSection with the concrete type, which visits Fields, and v.Section inside Fields nests
 * the section of a base class. Show holds slides, and a Slide holds its layer, visuals and sounds
 * through base pointers, so a reader registered under the stored class name has to pick the
 * concrete class. The order of the lines in Fields is the order in the bytes and so part of the
 * format.
 */
#pragma once
// A document shaped like the shipped scene (header, slide show with slides, a layer per slide,
// visual and sound constructors with nested base sections and timelines, audio files, then the
// resource manager's tables of embedded records), built from test classes over the real
// parameter types. The loader, the mutation test and the round trips read it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/FieldList.h"
#include "document/Item.h"
#include "document/ReaderRegistry.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/MediaQuad.h"
#include "params/MediaRectangle.h"
#include "params/ScaledParams.h"

namespace sample {

// Layer has no fields and no section of its own, which is why PlainLayer nests none. Kind() tells
// the concrete type through the base pointer, and the layer variant slides take their names from
// it.
class Layer : public DS_IOF_Item {
public:
    virtual std::wstring Kind() const = 0;
};

// Derived classes declare kClassName and kCurrentVersion again. These are static members looked up
// by type, so a class that left them out would compile and silently take the name and the version
// 2 from here.
class Constructor : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DS_ABObj_Constructor";
    static constexpr int32_t kCurrentVersion = 2;

    // Held by value and not a DS_IOF_Item: it has no Write, just the class name, version and field
    // list that a visitor needs.
    class Timeline {
    public:
        static constexpr const wchar_t* kClassName = L"DS_TimeLineControl";
        static constexpr int32_t kCurrentVersion = 1;
        TimeParam start{0}, fadeIn{100}, visible{1000}, fadeOut{100};
        // Signed, unlike the unsigned parameters in the other classes, because the default is -1.
        MediaParamT<int> repeat{-1};
        template <class V>
        void Fields(V& v) {
            v(L"Start", start);
            v(L"FadeIn", fadeIn);
            v(L"Visible", visible);
            v(L"FadeOut", fadeOut);
            v(L"Repeat", repeat);
        }
    };

    MediaParamTB<ds_string> name;
    Timeline timeline;
    template <class V>
    void Fields(V& v) {
        v(L"Name", name);
        // The third argument is the section version from which a field exists. A Constructor
        // section of version 1 has the name alone and leaves the timeline at its defaults; version
        // 2 has both. The number counts for the section it stands in, not for the derived class
        // around it.
        v(L"Timeline", timeline, 2);
    }
    virtual std::wstring Kind() const = 0;
};

}  // namespace sample

// Marks the two bases as reader families, the same types that the reader aliases take as their
// second argument. A specialization of a gw template has to stand in a namespace that encloses gw,
// so namespace sample is closed here and opened again below. It also has to come before the first
// use of the value for that type.
template <>
inline constexpr bool gw::kReaderFamily<sample::Layer> = true;
template <>
inline constexpr bool gw::kReaderFamily<sample::Constructor> = true;

namespace sample {

class PlainLayer : public Layer {
public:
    static constexpr const wchar_t* kClassName = L"DS_2D_Light";
    static constexpr int32_t kCurrentVersion = 3;
    ResourceRecord picture;
    MediaColor border{0x000000};
    template <class V>
    void Fields(V& v) {
        // A version 1 section holds neither field, version 2 the picture alone, version 3 both.
        v(L"Picture", picture, 2);
        v(L"Border", border, 3);
    }
    std::wstring Kind() const override { return L"plain"; }
    // Each concrete class repeats this line because WriteSection takes the type from *this. With
    // an inherited Write, *this would have the base type, and the object would be stored under the
    // base's name without its own fields.
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

class CodeLayer : public PlainLayer {
public:
    static constexpr const wchar_t* kClassName = L"DS_MatrixCodeLight";
    static constexpr int32_t kCurrentVersion = 2;
    MediaColor glyphColor{0x00FF00};
    MediaParamT<unsigned int> columns{40};
    MediaParamTB<ds_string> glyphs{L"0123456789"};
    template <class V>
    void Fields(V& v) {
        // The nested PlainLayer section comes first, with its own version 3 inside this version 2
        // section. The cast is needed because Fields is a template and can't be virtual: the
        // static type decides whose list is walked, and an uncast *this would lead back to this
        // function.
        v.Section(static_cast<PlainLayer&>(*this));
        v(L"GlyphColor", glyphColor);
        v(L"Columns", columns);
        v(L"Glyphs", glyphs, 2);
    }
    std::wstring Kind() const override { return L"code"; }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

class Flow : public Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_FlowConstructor";
    static constexpr int32_t kCurrentVersion = 4;
    MediaRectangle area{0, 800, 0, 600};
    MediaParamT<unsigned int> count{50};
    MediaColor tint{0xFFFFFF};
    std::vector<ResourceRecord> frames;
    POINT wind{1, 0};
    bool mirrored = false;
    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<Constructor&>(*this));
        v(L"Area", area);
        v(L"Count", count);
        // Version 1 ends before the tint, 2 adds it, 3 adds the frames, 4 the last two fields.
        // Reading a version 2 section leaves frames empty, wind at (1, 0) and mirrored false.
        v(L"Tint", tint, 2);
        v(L"Frames", frames, 3);
        v(L"Wind", wind, 4);
        v(L"Mirrored", mirrored, 4);
    }
    std::wstring Kind() const override { return L"flow"; }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

// A constructor of the player's own in the sample: its real reader and writer, under its
// class name, in the sample's family.
template <class T>
class Real : public Constructor {
public:
    // Hides the name and version inherited from Constructor, so that the registered reader and the
    // stored section of T agree.
    static constexpr const wchar_t* kClassName = T::kClassName;
    static constexpr int32_t kCurrentVersion = T::kCurrentVersion;
    T object;
    // Reading and writing go straight to object. The name and timeline inherited from Constructor
    // take no part, and a value set there doesn't reach the bytes, so callers set everything on
    // object. The gw:: prefix is required, since the plain name would find this two-argument
    // member first.
    void ReadBody(DS_IOF_Virtual& s, int32_t version) { gw::ReadBody(object, s, version); }
    void Write(DS_IOF_Virtual& s) const override { object.Write(s); }
    std::wstring Kind() const override { return kClassName; }
};

// A layer variant of the player's own in the sample: its real reader and writer, under its
// class name, in the sample's layer family.
template <class T>
class RealLayer : public Layer {
public:
    static constexpr const wchar_t* kClassName = T::kClassName;
    static constexpr int32_t kCurrentVersion = T::kCurrentVersion;
    T object;
    // The version is that of T's own section and is passed on unchanged, so T's field list decides
    // what is present.
    void ReadBody(DS_IOF_Virtual& s, int32_t version) { gw::ReadBody(object, s, version); }
    void Write(DS_IOF_Virtual& s) const override { object.Write(s); }
    // Gives the stored class name, where PlainLayer and CodeLayer give a short label.
    std::wstring Kind() const override { return kClassName; }
};

// A sound shares its base and reader family with the visuals; what separates the two is the list
// in Slide that holds the object.
class Sound : public Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_WAV_Constructor";
    static constexpr int32_t kCurrentVersion = 1;
    NamedBlob wave;
    MediaParamT<unsigned int> volume{100};
    int64_t stamp = 0;
    template <class V>
    void Fields(V& v) {
        v.Section(static_cast<Constructor&>(*this));
        v(L"Wave", wave);
        v(L"Volume", volume);
        v(L"Stamp", stamp);
    }
    std::wstring Kind() const override { return L"sound"; }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

// A file link as stored: path, then stamp.
struct FileLink {
    std::wstring path;
    int64_t stamp = 0;
    // Read and Write have to name the same members in the same order and width. The link has no
    // version, so a new member would change each section that contains one: Object3D, Butterfly,
    // Clock, EffectBase and PatternBrush.
    void Read(DS_IOF_Virtual& s) {
        s.ReadString(path);
        s.ReadInt64(stamp);
    }
    void Write(DS_IOF_Virtual& s) const {
        s.WriteString(path);
        s.WriteInt64(stamp);
    }
};

// The 3D objects: a butterfly and a clock over the area-bound bases, and a stream of 3D objects
// carrying its mesh and picture.
class ViewObject : public Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_ViewObjCtrl";
    static constexpr int32_t kCurrentVersion = 2;
    MediaRectangle area{10, 700, 20, 500};
    float left = 0.1f, right = 0.9f, top = 0.2f, bottom = 0.8f;
    uint8_t areaFlag = 1;
    MediaParamT<unsigned int> speed{60};
    template <class V>
    void Fields(V& v) {
        v(L"Area", area);
        v(L"AreaLeft", left);
        v(L"AreaRight", right);
        v(L"AreaTop", top);
        v(L"AreaBottom", bottom);
        v(L"AreaFlag", areaFlag);
        // In a version 1 section this field is absent and the nested Constructor section follows
        // AreaFlag directly.
        v(L"Speed", speed, 2);
        v.Section(static_cast<Constructor&>(*this));
    }
};

// Neither this class nor ViewObject defines Kind(), so both stay abstract and are stored only as a
// nested part of a concrete class.
class Object3D : public ViewObject {
public:
    static constexpr const wchar_t* kClassName = L"DS_3D_Obj_Ctrl";
    static constexpr int32_t kCurrentVersion = 1;
    MediaParamT<unsigned int> count{4}, size{90};
    // The defaults are complete links, so an object that sets just its name still writes a usable
    // pair of path and stamp.
    FileLink picture{L"common_res.dll", 73}, mesh{L"common_res.dll", 69};
    template <class V>
    void Fields(V& v) {
        v(L"Count", count);
        v(L"Size", size);
        v(L"Picture", picture);
        v(L"Mesh", mesh);
        v.Section(static_cast<ViewObject&>(*this));
    }
};

class Butterfly : public Object3D {
public:
    static constexpr const wchar_t* kClassName = L"DS_ButterflyConstructor";
    static constexpr int32_t kCurrentVersion = 2;
    FileLink bodyPicture{L"common_res.dll", 6}, bodyMesh{L"common_res.dll", 68};
    MediaParamT<unsigned int> valueA{40}, valueB{60};
    float wingScale = 0.75f;
    template <class V>
    void Fields(V& v) {
        v(L"BodyPicture", bodyPicture);
        v(L"BodyMesh", bodyMesh);
        v(L"ValueA", valueA);
        v(L"ValueB", valueB);
        v(L"WingScale", wingScale, 2);
        // With the base last at each level, a butterfly stores its own five fields, then the
        // Object3D section, which ends with ViewObject, which ends with Constructor. The object's
        // name and timeline therefore come at the very end, whereas Flow and Sound begin with
        // them.
        v.Section(static_cast<Object3D&>(*this));
    }
    std::wstring Kind() const override { return L"butterfly"; }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

class Clock : public Object3D {
public:
    static constexpr const wchar_t* kClassName = L"DS_ClockConstructor";
    static constexpr int32_t kCurrentVersion = 1;
    // Separate from the area inherited from ViewObject. Both are stored, and setting one doesn't
    // change the other.
    MediaRectangle rectangle{300, 500, 100, 300, 400, 200};
    FileLink handPicture{L"common_res.dll", 72};
    template <class V>
    void Fields(V& v) {
        v(L"ClockRectangle", rectangle);
        v(L"HandPicture", handPicture);
        v.Section(static_cast<Object3D&>(*this));
    }
    std::wstring Kind() const override { return L"clock"; }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

class Objects3DIn2D : public Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_3D_in_2D_array_Constructor";
    static constexpr int32_t kCurrentVersion = 1;
    // A second name, stored in addition to the one in Constructor. Nothing keeps the two equal:
    // BuildDocument sets just the inherited name, and to the same text as this default.
    std::wstring nameCopy = L"Leaves";
    MediaParamT<unsigned int> count{25};
    // Embedded with their bytes, unlike Object3D, which stores links for its mesh and picture.
    ResourceRecord mesh, texture;
    MediaParamT<unsigned int> size{48}, speed{30}, sway{20}, turnRate{10}, spin{70}, direction{280};
    template <class V>
    void Fields(V& v) {
        v(L"NameCopy", nameCopy);
        v(L"Count", count);
        v(L"Mesh", mesh);
        v(L"Texture", texture);
        v(L"Size", size);
        v(L"Speed", speed);
        v(L"Sway", sway);
        v(L"TurnRate", turnRate);
        v(L"Spin", spin);
        v(L"Direction", direction);
        v.Section(static_cast<Constructor&>(*this));
    }
    std::wstring Kind() const override { return L"3d in 2d"; }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

// Screen effects: the effect base section (with the object base at its end) inside each
// effect's own record.

class EffectBase : public Constructor {
public:
    static constexpr const wchar_t* kClassName = L"DS_FX_Constructor";
    static constexpr int32_t kCurrentVersion = 3;
    MediaParamT<unsigned int> speed{0};
    MediaParamT<unsigned int> technique{0};
    // Kept as text, like ImageEntry::guid, so the sample ties a brush to its image by using the
    // same literal in both.
    std::wstring key{L"{00000000-0000-0000-0000-000000000000}"};
    std::wstring maskName;
    uint8_t maskFlag = 1;
    FileLink effect;
    MediaParamT<unsigned int> scale{50};
    MediaQuad region;
    MediaParamT<unsigned int> reserved{0};
    template <class V>
    void Fields(V& v) {
        v(L"Speed", speed);
        v(L"Technique", technique);
        v(L"Mask", key);
        v(L"MaskName", maskName);
        v(L"MaskFlag", maskFlag);
        v(L"Effect", effect);
        // Version 1 ends with the effect link, 2 adds the scale, 3 the region and the reserved
        // value. These stand before the nested Constructor section, so reading by the wrong
        // version would take the start of that section for a scale.
        v(L"Scale", scale, 2);
        v(L"Region", region, 3);
        v(L"Reserved", reserved, 3);
        v.Section(static_cast<Constructor&>(*this));
    }
};

class PatternBrush : public EffectBase {
public:
    static constexpr const wchar_t* kClassName = L"DS_PatternBrush";
    static constexpr int32_t kCurrentVersion = 1;
    FileLink pattern;
    MediaParamT<unsigned int> verticalMirror{0}, horizontalMirror{0}, rotation{0};
    MediaParamT<unsigned int> patternScale{100}, offsetX{0}, offsetY{0};
    template <class V>
    void Fields(V& v) {
        v(L"Pattern", pattern);
        v(L"VerticalMirror", verticalMirror);
        v(L"HorizontalMirror", horizontalMirror);
        v(L"Rotation", rotation);
        v(L"PatternScale", patternScale);
        v(L"OffsetX", offsetX);
        v(L"OffsetY", offsetY);
        // Sections are versioned one by one: this record has version 1 while the EffectBase inside
        // it has version 3.
        v.Section(static_cast<EffectBase&>(*this));
    }
    std::wstring Kind() const override { return L"pattern brush"; }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

class PatternBrushC : public PatternBrush {
public:
    static constexpr const wchar_t* kClassName = L"DS_PatternBrushC";
    static constexpr int32_t kCurrentVersion = 1;
    template <class V>
    void Fields(V& v) {
        // Without fields of its own, this section contains just the nested PatternBrush section.
        // In the bytes the class differs from its base by the outer name and one more level of
        // nesting.
        v.Section(static_cast<PatternBrush&>(*this));
    }
    std::wstring Kind() const override { return L"pattern brush C"; }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

class BackgroundCopy : public EffectBase {
public:
    static constexpr const wchar_t* kClassName = L"DS_BackgroundCopy";
    static constexpr int32_t kCurrentVersion = 1;
    MediaRectangle rectangle{0, 800, 0, 600};
    MediaParamT<unsigned int> verticalWrap{0}, horizontalWrap{0};
    template <class V>
    void Fields(V& v) {
        v(L"Rectangle", rectangle);
        v(L"VerticalWrap", verticalWrap);
        v(L"HorizontalWrap", horizontalWrap);
        // The effect base is written in full, so a region that was never set is stored with its
        // default corners.
        v.Section(static_cast<EffectBase&>(*this));
    }
    std::wstring Kind() const override { return L"background copy"; }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

// Owns its layer, visuals and sounds through unique_ptr, so a slide can't be copied; Show
// therefore holds slides by shared_ptr.
class Slide : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DS_SlideContainer";
    static constexpr int32_t kCurrentVersion = 3;
    MediaParamT<unsigned int> fadeIn{1}, fadeOut{1}, display{10};
    MediaParamT<unsigned long> valueA{0};
    MediaParamTB<ds_string> name;
    MediaParamT<unsigned int> valueB{10};
    std::unique_ptr<Layer> layer;
    std::vector<std::unique_ptr<Constructor>> visuals;
    std::vector<std::unique_ptr<Constructor>> sounds;
    template <class V>
    void Fields(V& v) {
        v(L"FadeIn", fadeIn);
        v(L"FadeOut", fadeOut);
        v(L"Display", display);
        v(L"ValueA", valueA);
        v(L"Name", name);
        // Later versions don't just add at the end. A version 2 section goes from Name straight to
        // Layer and ends with Sounds, and a version 1 section ends with Visuals. A new field may
        // stand in between as long as it carries its version.
        v(L"ValueB", valueB, 3);
        v(L"Layer", layer);
        v(L"Visuals", visuals);
        v(L"Sounds", sounds, 2);
    }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

}  // namespace sample

// Slide is its own family, matching SlideReader, which names Slide as both type and base. The mark
// has to come before Show's field list is used.
template <>
inline constexpr bool gw::kReaderFamily<sample::Slide> = true;

namespace sample {

// Held by its exact type in Show, with no derived classes, so it has no family mark.
class AudioFile : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DS_AudioFile";
    static constexpr int32_t kCurrentVersion = 1;
    std::wstring path;
    int64_t stamp = 0;
    template <class V>
    void Fields(V& v) {
        v(L"Path", path);
        v(L"Stamp", stamp);
    }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

class Show : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DS_SlideShow_Light";
    static constexpr int32_t kCurrentVersion = 1;
    std::vector<std::shared_ptr<Slide>> slides;
    std::vector<std::shared_ptr<AudioFile>> audio;
    template <class V>
    void Fields(V& v) {
        v(L"Slides", slides);
        v(L"AudioFiles", audio);
    }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

// One keyed list of records, as the resource manager stores its tables.
struct RecordEntry {
    std::wstring path;
    int64_t stamp = 0;
    std::vector<ResourceRecord> records;
    // gw::ReadField chooses by the type of the member, so the list of records is read with the
    // same call as the string and the stamp. Write has to keep the same order.
    void Read(DS_IOF_Virtual& s) {
        gw::ReadField(s, path);
        gw::ReadField(s, stamp);
        gw::ReadField(s, records);
    }
    void Write(DS_IOF_Virtual& s) const {
        gw::WriteField(s, path);
        gw::WriteField(s, stamp);
        gw::WriteField(s, records);
    }
};

struct ImageEntry {
    std::wstring guid;
    std::wstring name;
    uint8_t flag = 0;
    NamedBlob image;
    // The flag is a single byte between the strings and the blob. A change of width or order here
    // without the same change in Write would make the blob start at the wrong place.
    void Read(DS_IOF_Virtual& s) {
        s.ReadString(guid);
        s.ReadString(name);
        s.ReadByte(flag);
        s.ReadBlob(image);
    }
    void Write(DS_IOF_Virtual& s) const {
        s.WriteString(guid);
        s.WriteString(name);
        s.WriteByte(flag);
        s.WriteBlob(image);
    }
};

class Resources : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DS_DocResManager";
    static constexpr int32_t kCurrentVersion = 3;
    std::vector<RecordEntry> pictures;
    std::vector<std::vector<float>> delays;
    std::vector<RecordEntry> files;
    std::vector<ImageEntry> images;
    template <class V>
    void Fields(V& v) {
        v(L"Pictures", pictures);
        v(L"Delays", delays);
        // Version 1 ends after the delays, 2 adds the files and 3 the images. Pictures and files
        // have the same entry type, so only their place in this list tells them apart.
        v(L"Files", files, 2);
        v(L"Images", images, 3);
    }
    void Write(DS_IOF_Virtual& s) const override { gw::WriteSection(*this, s); }
};

// The sample's bytes: header, show, resources. recordBytes sets the size of each embedded file.
std::vector<uint8_t> BuildDocument(size_t recordBytes = 64, const std::wstring& header = L"QRT v 4.0.0");
// The seed selects the byte pattern, and a size of 0 gives a record without bytes. There are no
// default arguments, so a caller states module and path even when one of them is empty.
ResourceRecord MakeRecord(int32_t id, const std::wstring& module, size_t size, uint8_t seed, const std::wstring& path);

}  // namespace sample
