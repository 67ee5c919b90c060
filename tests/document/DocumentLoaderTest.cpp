/*
 * Builds a sample slide show document in memory, loads it through several entry points and
 * compares the result with the values the sample holds. Load hands the loader a plain block of
 * bytes, while ResourceModule places such bytes in a real module file so that the resource lookup
 * runs as well. The fullest test also writes the loaded objects back and compares bytes, which
 * covers fields that have no check of their own. Unusable input is expected to surface as a thrown
 * HRESULT. A ResourceModule must outlive every pointer taken into its resource.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/DocumentLoader.h"
#include "document/StreamWriter.h"
#include "layers/FakeLake2D.h"
#include "layers/FlameLight.h"
#include "tests/document/SampleDocument.h"
#include "tests/support/RoundTrip.h"

namespace {

using Document = LoadedDocument<sample::Show, sample::Resources>;

Document Load(const std::vector<uint8_t>& bytes) {
    return LoadDocument<sample::Show, sample::Resources>(bytes.data(), bytes.size());
}

TEST(DocumentLoader, ReadsEveryPartOfTheSample) {
    const auto bytes = sample::BuildDocument();
    const Document document = Load(bytes);
    EXPECT_EQ(document.header, L"QRT v 4.0.0");
    ASSERT_NE(document.root, nullptr);
    // Counts and pointers are checked with ASSERT, which leaves the test on failure, because the
    // lines after them index and dereference what was counted.
    ASSERT_EQ(document.root->slides.size(), 7u);
    const auto& first = *document.root->slides[0];
    EXPECT_EQ(first.name.Value(), L"Slide 1");
    EXPECT_EQ(first.valueA.Value(), 5ul);
    EXPECT_EQ(first.display.Value(), 10u);
    ASSERT_NE(first.layer, nullptr);
    EXPECT_EQ(first.layer->Kind(), L"code");
    ASSERT_EQ(first.visuals.size(), 5u);
    EXPECT_EQ(first.visuals[2]->Kind(), L"flow");
    EXPECT_EQ(first.visuals[3]->Kind(), L"pattern brush");
    EXPECT_EQ(static_cast<sample::PatternBrush&>(*first.visuals[3]).rotation.Value(), 45u);
    EXPECT_EQ(static_cast<sample::PatternBrush&>(*first.visuals[3]).region.corners[2].Value().x, 640.0f);
    EXPECT_EQ(first.visuals[4]->Kind(), L"background copy");
    EXPECT_EQ(static_cast<sample::BackgroundCopy&>(*first.visuals[4]).rectangle.extraY.Value(), 120);
    ASSERT_EQ(document.root->slides[1]->visuals.size(), 35u);
    EXPECT_EQ(document.root->slides[1]->visuals[3]->Kind(), L"pattern brush C");
    EXPECT_EQ(static_cast<sample::Flow&>(*first.visuals[2]).count.Value(), 30u);
    ASSERT_EQ(first.sounds.size(), 1u);
    EXPECT_EQ(first.sounds[0]->Kind(), L"sound");
    EXPECT_EQ(document.root->slides[1]->layer->Kind(), L"plain");
    // The layer variants, one slide each, read by their own readers.
    const wchar_t* variants[] = {L"FakeUndervater", L"FakeLake2D", L"DS_WaterRingLight", L"DS_GlassBallLight",
                                 L"DS_FlameLight"};
    // Slides 0 and 1 hold the "code" and "plain" layers, so variant i sits on slide 2 + i, and the
    // last one, i = 4, on slide 6 of the seven.
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(document.root->slides[2 + i]->layer->Kind(), variants[i]);
    // The static_cast does no check at run time, so the index has to match the layer's kind: slide
    // 3 is variants[1], FakeLake2D, and slide 6 below is variants[4], DS_FlameLight.
    EXPECT_EQ(static_cast<sample::RealLayer<FakeLake2D>&>(*document.root->slides[3]->layer).object.Horizon().Value(), 60u);
    EXPECT_EQ(static_cast<sample::RealLayer<DS_FlameLight>&>(*document.root->slides[6]->layer).object.FlameHeight().Value(),
              30u);
    ASSERT_EQ(document.root->audio.size(), 1u);
    // The stamp needs 33 bits; cut to 32 bits it would come back as 0x23456789 and fail here.
    EXPECT_EQ(document.root->audio[0]->stamp, 0x123456789ll);
    ASSERT_NE(document.resources, nullptr);
    ASSERT_EQ(document.resources->pictures.size(), 1u);
    EXPECT_EQ(document.resources->pictures[0].records.size(), 2u);
    EXPECT_EQ(document.resources->images.at(0).image.size, 16);

    // Written back, the loaded objects give the same document.
    DS_IOF_W rewritten;
    // The order is that of the stored stream: header text, root, then resources. Any other order
    // would give different bytes even if each part were right.
    rewritten.WriteString(document.header);
    document.root->Write(rewritten);
    document.resources->Write(rewritten);
    EXPECT_EQ(rewritten.Bytes(), bytes);
}

// The opening bytes of the document are fixed; tools identify documents by them.
TEST(DocumentLoader, DocumentOpensWithHeaderAndRootHeader) {
    const auto bytes = sample::BuildDocument();
    const uint8_t opening[] = {0xFF, 0xFE, 0xFF, 0x0B, 'Q', 0, 'R', 0, 'T', 0};
    // The offsets follow from the sizes before them. The header text takes 4 bytes plus 11
    // two-byte units, 26 in all, so the class name starts at 0x1A. That name takes 4 + 36 = 40
    // bytes, which puts the version at 0x42 and, four bytes on, the slide count at 0x46. The count
    // ends at 0x4A.
    ASSERT_GT(bytes.size(), 0x4Au);
    EXPECT_EQ(std::memcmp(bytes.data(), opening, sizeof opening), 0);
    EXPECT_EQ(bytes[0x1A + 3], 0x12);                 // "DS_SlideShow_Light" is 18 units
    EXPECT_EQ(bytes[0x42], 1);                        // its version
    EXPECT_EQ(bytes[0x46], 7);                        // seven slides
    // The outline is read without the sample's types as template arguments, and gives just the
    // header text and the root's class name and version.
    const DocumentOutline outline = ReadDocumentOutline(bytes.data(), bytes.size());
    EXPECT_EQ(outline.header, L"QRT v 4.0.0");
    EXPECT_EQ(outline.root.name, L"DS_SlideShow_Light");
    EXPECT_EQ(outline.root.version, 1);
}

TEST(DocumentLoader, AnyHeaderTextIsAccepted) {
    // One unit, none, and 300, a length that does not fit in the single length byte seen in the
    // document's opening.
    for (const std::wstring& header : {std::wstring(L"X"), std::wstring(), std::wstring(300, L'h')}) {
        // The built bytes are a temporary that is gone after this statement, so the header and
        // slides checked below must not depend on them.
        const Document document = Load(sample::BuildDocument(64, header));
        EXPECT_EQ(document.header, header);
        ASSERT_NE(document.root, nullptr);
        EXPECT_EQ(document.root->slides.size(), 7u);
    }
}

TEST(DocumentLoader, EmptyOrMissingBlockIsUnreadable) {
    const uint8_t one = 0;
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments. The two calls cover a null pointer with a nonzero size and a valid
    // pointer with size zero.
    EXPECT_THROW((LoadDocument<sample::Show, sample::Resources>(nullptr, 10)), HRESULT);
    EXPECT_THROW((LoadDocument<sample::Show, sample::Resources>(&one, 0)), HRESULT);
    EXPECT_THROW(ReadDocumentOutline(&one, 0), HRESULT);
}

// A module of our own making: a copy of this test program whose resources are replaced by
// the given "DDS" 107 bytes (none when empty), loaded as a data file.
class ResourceModule {
public:
    // Any step that fails returns early and leaves module_ null, so each test asserts get() before
    // using it.
    explicit ResourceModule(const std::vector<uint8_t>& document) {
        wchar_t self[MAX_PATH], folder[MAX_PATH], path[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        GetTempPathW(MAX_PATH, folder);
        // With 0 as its unique number this call also creates the file, which is why the copy below
        // must be allowed to overwrite. path_ is set before the copy so that the destructor
        // removes the file even when a later step fails.
        GetTempFileNameW(folder, L"gwm", 0, path);
        path_ = path;
        if (!CopyFileW(self, path, FALSE)) return;
        // TRUE drops the resources the copy brought along, leaving just those added below.
        HANDLE update = BeginUpdateResourceW(path, TRUE);
        if (!update) return;
        bool ok = true;
        if (!document.empty()) {
            ok = UpdateResourceW(update, L"DDS", MAKEINTRESOURCEW(107), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                 const_cast<uint8_t*>(document.data()), static_cast<DWORD>(document.size()));
        }
        // A resource that is not the document, so that the module is not simply empty.
        static const char other[] = "loading";
        ok = ok && UpdateResourceW(update, L"DDS", MAKEINTRESOURCEW(5), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                   const_cast<char*>(other), sizeof other);
        // Ending the update is what writes the file, so it has to come before the load. It runs
        // after a failed update too, with !ok telling it to discard the changes and release the
        // handle.
        if (!EndUpdateResourceW(update, !ok) || !ok) return;
        module_ = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~ResourceModule() {
        // The module goes first, since Windows does not delete a file that is still mapped as a
        // loaded module.
        if (module_) FreeLibrary(module_);
        DeleteFileW(path_.c_str());
    }
    // The handle stays owned by this object; callers must not free it or use it afterwards.
    HMODULE get() const { return module_; }

private:
    std::wstring path_;
    HMODULE module_ = nullptr;
};

TEST(DocumentLoader, ReadsResource107OfAModule) {
    const auto bytes = sample::BuildDocument();
    ResourceModule module(bytes);
    ASSERT_NE(module.get(), nullptr);
    const DocumentBlock block = FindDocumentResource(module.get());
    // Equal sizes are required before memcmp, which would otherwise read past the shorter block.
    ASSERT_EQ(block.size, bytes.size());
    EXPECT_EQ(std::memcmp(block.data, bytes.data(), bytes.size()), 0);
    const Document document = LoadDocumentFromModule<sample::Show, sample::Resources>(module.get());
    ASSERT_NE(document.root, nullptr);
    EXPECT_EQ(document.root->slides.size(), 7u);
    ASSERT_NE(document.resources, nullptr);
}

// The document read from a module holds no copies of the embedded files: every record and
// image of the resources lies inside the module's locked resource, and a second load (a second
// monitor's copy) refers to the very same bytes. A resource cut short still fails cleanly.
TEST(DocumentLoader, RecordsOfAModulesDocumentReferToItsResource) {
    const auto bytes = sample::BuildDocument(4096);
    ResourceModule module(bytes);
    ASSERT_NE(module.get(), nullptr);
    const DocumentBlock block = FindDocumentResource(module.get());
    const auto* begin = static_cast<const uint8_t*>(block.data);
    const auto inside = [&](const uint8_t* data, int32_t size) {
        return data >= begin && data + size <= begin + block.size;
    };
    // Collects addresses, not contents, in a fixed order of pictures, files and images, so that
    // two loads can be compared position by position. Entries without data contribute a null in
    // their place.
    const auto heldBytes = [](const Document& document) {
        std::vector<const uint8_t*> held;
        for (const auto* table : {&document.resources->pictures, &document.resources->files})
            for (const sample::RecordEntry& entry : *table)
                for (const ResourceRecord& record : entry.records) held.push_back(record.data.get());
        for (const sample::ImageEntry& image : document.resources->images) held.push_back(image.image.data.get());
        return held;
    };
    // Both documents stay alive together; were the first freed, separate copies could land at the
    // same addresses and pass as shared. Declared after the module, they are also destroyed before
    // it is unloaded.
    const Document first = LoadDocumentFromModule<sample::Show, sample::Resources>(module.get());
    const Document second = LoadDocumentFromModule<sample::Show, sample::Resources>(module.get());
    const std::vector<const uint8_t*> held = heldBytes(first);
    // Two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(held.empty());
    EXPECT_EQ(held, heldBytes(second)) << "the two loads hold different bytes";
    for (const auto* table : {&first.resources->pictures, &first.resources->files})
        for (const sample::RecordEntry& entry : *table)
            for (const ResourceRecord& record : entry.records)
                if (record.data) {
                    EXPECT_TRUE(inside(record.data.get(), record.size)) << "a record holds a copy";
                }
    for (const sample::ImageEntry& image : first.resources->images)
        if (image.image.data) {
            EXPECT_TRUE(inside(image.image.data.get(), image.image.size)) << "an image holds a copy";
        }

    // The shortened bytes go into a module and temporary file of their own, while the first module
    // is still loaded.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 100);
    ResourceModule shortModule(cut);
    ASSERT_NE(shortModule.get(), nullptr);
    EXPECT_THROW((LoadDocumentFromModule<sample::Show, sample::Resources>(shortModule.get())), HRESULT);
}

TEST(DocumentLoader, MissingResource107IsUnreadable) {
    // Empty input leaves out resource 107 but still stores number 5 under the same "DDS" type, so
    // the lookup has to go by number and not by type alone.
    ResourceModule module({});
    ASSERT_NE(module.get(), nullptr);
    // EXPECT_THROW compares just the type of an exception; catching it by hand lets the code
    // itself be checked.
    try {
        LoadDocumentFromModule<sample::Show, sample::Resources>(module.get());
        ADD_FAILURE() << "a module without the document loaded";
    } catch (HRESULT code) {
        EXPECT_EQ(code, SAVER_E_MEDIANOTFOUND);
    }
}

// Older stored versions of the sample's classes read with their defaults.
TEST(DocumentLoader, OlderSlideLayoutsUseDefaults) {
    DS_IOF_W w;
    WriteClassHeader(w, L"DS_SlideContainer", 1);
    w.WriteUInt(2);
    w.WriteUInt(3);
    w.WriteUInt(4);
    w.WriteULong(5);
    w.WriteString(L"Old");
    WriteClassHeader(w, L"DS_2D_Light", 1);  // a version-1 layer is its header alone
    w.WriteInt(0);                           // no visual constructors; no sound list in version 1
    const auto bytes = w.TakeBytes();
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    auto slide = ReadSlide<sample::Slide>(stream);
    // Nothing may be left over: version 1 must consume exactly the fields written above, without
    // looking for later ones.
    EXPECT_EQ(stream.Remaining(), 0u);
    EXPECT_EQ(slide->display.Value(), 4u);
    // 10 appears nowhere in the written fields, so it can only be the default; display, by
    // contrast, is the third stored number, 4.
    EXPECT_EQ(slide->valueB.Value(), 10u);
    EXPECT_EQ(slide->layer->Kind(), L"plain");
    EXPECT_TRUE(slide->sounds.empty());
    EXPECT_TRUE(gwtest::RoundTrips(*slide, [](DS_IOF_Virtual& s) { return ReadSlide<sample::Slide>(s); }));
}

}  // namespace
