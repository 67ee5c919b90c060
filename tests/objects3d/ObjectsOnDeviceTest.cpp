// 3D objects built from the common meshes and pictures and drawn by a layer on a real device:
// node and draw-list bookkeeping, the clock telling a fixed time, both sides of two-sided
// models, falling objects, and drawing on after a device reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "layers/Light2D.h"
#include "objects3d/Array3DIn2D.h"
#include "objects3d/ButterflyConstructor.h"
#include "objects3d/ClockConstructor.h"
#include "platform/CurrentDevice.h"
#include "platform/Math3D.h"
#include "scene/LayerMetrics.h"
#include "scene/SceneView.h"
#include "tests/support/TestDevice.h"

namespace {

using gwtest::Blue;
using gwtest::Green;
using gwtest::Red;

// A file of the source tree (under Wine a Unix path is reached through drive Z:).
std::wstring SourcePath(const std::string& relative) {
    // __FILE__ names this file inside tests/objects3d, so cutting the file name and climbing two
    // directories reaches the source root; moving this file to another depth breaks each asset
    // path.
    std::string path = __FILE__;
    path = path.substr(0, path.find_last_of("/\\") + 1) + "../../" + relative;
    // Only a path starting with a slash gets the drive prefix; one that already starts with a
    // drive letter or is relative passes through unchanged.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    // Each byte becomes one wide character with no decoding, so the source tree has to sit under
    // an ASCII path.
    return std::wstring(path.begin(), path.end());
}

// Reads the whole file in binary mode, so no line-end translation alters pictures or meshes. A
// file that can't be opened gives an empty vector, not an error, and shows up later as a resource
// without content.
std::vector<uint8_t> SourceBytes(const std::string& relative) {
    std::ifstream in(std::filesystem::path(SourcePath(relative)), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Fills in both the path and a copy of the bytes. With the default id and module the record names
// no module resource, leaving the bytes and the path as its sources.
ResourceRecord RecordOf(const std::string& relative, int32_t id = 0, const std::wstring& module = L"") {
    ResourceRecord record;
    std::vector<uint8_t> bytes = SourceBytes(relative);
    record.path = SourcePath(relative);
    record.id = id;
    record.module = module;
    record.size = static_cast<int32_t>(bytes.size());
    record.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
    return record;
}

// Clearing the whole structure matters as much as the hour: minutes and seconds are zero, which
// puts the minute hand exactly at 12.
bool AtThreeOClock(SYSTEMTIME& time) {
    time = {};
    time.wHour = 3;
    return true;
}

// Accepts dark colours whose blue beats red by more than 20. For example (20, 30, 90) passes with
// a sum of 140, while a light dial colour such as (230, 230, 200) fails both halves.
bool IsHandBlue(uint32_t c) { return Blue(c) > Red(c) + 20 && Red(c) + Green(c) + Blue(c) < 300; }
bool IsDialIvory(uint32_t c) { return Red(c) > 200 && Green(c) > 200 && Blue(c) > 170; }

// An 800 × 600 device with a resource manager holding the common resources the 3D objects
// use, and a layer showing the 1024 × 640 common background stretched over the device.
class ObjectsOnDevice : public ::testing::Test {
protected:
    // The device and the manager are made current before the layer and before any test builds an
    // object. The ASSERT on the device comes first because everything after it uses the device
    // pointer.
    void SetUp() override {
        ASSERT_TRUE(device_.ok());
        SetCurrentDevice(device_.device());
        manager_ = std::make_unique<DS_DocResManager>(device_.device());
        SetCurrentResManager(manager_.get());
        const struct {
            int32_t id;
            const char* file;
        } common[] = {{5, "assets/background.png"}, {6, "assets/border.png"}, {68, "assets/butterfly_body.x"},
                      {69, "assets/butterfly_wing.x"}, {70, "assets/clock.x"}, {71, "assets/clock_face.png"},
                      {72, "assets/clock_hand.png"}, {73, "assets/butterfly_wing.png"}};
        for (const auto& c : common) {
            // The returned key must keep the module name and id given here, since the layer's
            // links and the tests address these resources by exactly that pair.
            const LinkKey key = manager_->AddRecord(RecordOf(c.file, c.id, L"common_res.dll"));
            ASSERT_EQ((LinkKey{L"common_res.dll", c.id}), key) << c.file;
        }
        layer_ = std::make_unique<DS_2D_Light>();
        layer_->PictureLink().Assign(LinkKey{L"common_res.dll", 5});
        layer_->Camera().BorderPicture().Assign(LinkKey{L"common_res.dll", 6});
        layer_->CreateDeviceResources();
        layer_->SetScreenSize(1, 1);
        layer_->SetPicturePosition(kStretch);
        layer_->SetScreenSize(static_cast<int32_t>(device_.width()), static_cast<int32_t>(device_.height()));
        layer_->StartCamera();
        layer_->RestoreDeviceResources();
        layer_->AdvanceFrame(0.0f);
    }
    // The layer goes while the manager and the device are still current; only then are the two
    // global pointers cleared, so neither is left pointing at an object about to be destroyed.
    void TearDown() override {
        layer_.reset();
        SetCurrentResManager(nullptr);
        SetCurrentDevice(nullptr);
    }

    // Draws one object inside a full layer pass, keeps a picture of the result for inspection and
    // returns the pixels. The scene check is an EXPECT because the ASSERT macros return without a
    // value and can't be used in a function that returns one.
    std::vector<uint32_t> Draw(DS_ABObj& object, const std::wstring& picture) {
        EXPECT_TRUE(SUCCEEDED(device_.device()->BeginScene()));
        layer_->BeginDraw(false);
        object.Draw(*layer_);
        layer_->EndDraw(false);
        device_.device()->EndScene();
        device_.SaveBackBuffer(gwtest::ArtefactPath(picture));
        return device_.ReadBackBuffer();
    }

    // Screen pixel of a picture pixel (the picture is stretched over the device).
    POINT Screen(float x, float y) const {
        // The two axes scale differently: x by 800/1024 and y by 600/640, so the picture centre
        // (512, 320) lands on pixel (400, 300). Fractions are cut off by the casts.
        return POINT{static_cast<LONG>(x * device_.width() / 1024.0f), static_cast<LONG>(y * device_.height() / 640.0f)};
    }

    // How many pixels around a picture point pass the test.
    size_t CountAround(const std::vector<uint32_t>& pixels, float x, float y, bool (*test)(uint32_t), int radius = 2) const {
        // The radius counts device pixels, not picture units. The default of 2 gives a 5 × 5
        // window, so a check for more than 20 asks for at least 21 of 25 pixels. The window isn't
        // clipped, so the point must lie at least the radius inside the screen.
        const POINT p = Screen(x, y);
        size_t count = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (test(device_.Pixel(pixels, static_cast<UINT>(p.x + dx), static_cast<UINT>(p.y + dy)))) ++count;
        return count;
    }

    bool ResetDevice() {
        // Direct3D 9 refuses a Reset while resources in the default pool are still held, so the
        // layer and the manager let go of theirs first. Restoring runs in the opposite order, the
        // manager before the layer.
        layer_->ReleaseDeviceResources();
        manager_->ReleaseDeviceObjects();
        // Reset takes a non-const pointer and may write to the parameters, so it is given a copy.
        D3DPRESENT_PARAMETERS params = device_.params();
        // On failure nothing is restored, so callers must stop, as the clock test does with its
        // ASSERT.
        if (FAILED(device_.device()->Reset(&params))) return false;
        manager_->RestoreDeviceObjects();
        layer_->RestoreDeviceResources();
        return true;
    }

    // Members are destroyed in reverse order of declaration: the layer, then the manager, then the
    // device both depend on. Keep the device first.
    gwtest::TestDevice device_{800, 600};
    std::unique_ptr<DS_DocResManager> manager_;
    std::unique_ptr<DS_2D_Light> layer_;
};

}  // namespace

TEST_F(ObjectsOnDevice, ButterflyNodesFollowTheCount) {
    DS_ButterflyConstructor butterflies;
    butterflies.Count().Set(3);
    auto object = butterflies.CreateRenderObject();
    auto& array = static_cast<DS_3DObjArray&>(*object);
    // Rebuilds the expected draw lists from the node tree and compares them, order included, with
    // the lists the models hold: bodies in model 0, the nodes' children in model 1. Calling it
    // after each count change shows that the lists follow the nodes and hold no pointer to a
    // removed one.
    auto lists = [&] {
        std::vector<DS_Frame*> nodes, wings;
        for (const auto& node : array.Nodes()) {
            nodes.push_back(node.get());
            for (DS_Frame* wing : node->Children()) wings.push_back(wing);
        }
        EXPECT_EQ(nodes, array.Models()[0].DrawList());
        EXPECT_EQ(wings, array.Models()[1].DrawList()) << "wings in node order";
        return nodes.size();
    };
    ASSERT_EQ(3u, lists());
    // Two wings for each of the three nodes.
    EXPECT_EQ(6u, array.Models()[1].DrawList().size());
    EXPECT_TRUE(array.Models()[0].HasGeometry()) << "the body mesh 68";
    EXPECT_TRUE(array.Models()[1].HasGeometry()) << "the wing mesh 69";
    EXPECT_TRUE(array.Models()[1].TwoSided());
    EXPECT_FALSE(array.Models()[0].TwoSided());
    // Kept only to compare addresses: shrinking must preserve the first node itself, not build a
    // new one in its place.
    DS_Frame* first = array.Nodes()[0].get();
    array.Controls().Count().Set(1);
    EXPECT_EQ(1u, lists());
    EXPECT_EQ(first, array.Nodes()[0].get()) << "the last nodes go";
    // This count fits an unsigned 32-bit value but exceeds the signed maximum of 2147483647. The
    // lists must still agree with the nodes at the cap.
    array.Controls().Count().Set(4000000000u);
    EXPECT_EQ(DS_3DObjArray::kMaxNodes, lists()) << "a damaged count is capped";
}

TEST_F(ObjectsOnDevice, ClockShowsAFixedTime) {
    DS_ClockConstructor clock;
    clock.SetTimeSource(AtThreeOClock);
    // The default centre is the middle of the 1024 × 640 picture; the probe points below are
    // offsets from it.
    EXPECT_EQ(512, clock.ClockRectangle().extraX.Value());
    EXPECT_EQ(320, clock.ClockRectangle().extraY.Value());
    auto object = clock.CreateRenderObject();
    auto& array = static_cast<DS_3DObjArray&>(*object);
    ASSERT_EQ(1u, array.Nodes().size());
    EXPECT_EQ(2u, array.Models()[1].DrawList().size()) << "two hands";
    object->Advance(0.0f);
    const std::vector<uint32_t> pixels = Draw(*object, L"objects3d_clock_three.png");

    // 3:00: the hour hand points right (3 o'clock), the minute hand up (12).
    EXPECT_GT(CountAround(pixels, 512 + 70, 320, IsHandBlue), 2u) << "hour hand at 3";
    // Picture y grows downwards, so 12 o'clock is at a smaller y.
    EXPECT_GT(CountAround(pixels, 512, 320 - 100, IsHandBlue), 2u) << "minute hand at 12";
    // Probes the 9 and 6 o'clock directions and the diagonal between the hands. A mirrored or
    // wrongly turned hand would put blue pixels at one of these, where none are tolerated.
    for (const auto& [x, y] : {std::pair{512.0f - 70, 320.0f}, {512.0f, 320.0f + 70}, {512.0f + 50, 320.0f - 50}})
        EXPECT_EQ(0u, CountAround(pixels, x, y, IsHandBlue)) << "no hand at (" << x << ", " << y << ")";
    // The dial fills its square: ivory inside, the background outside.
    EXPECT_GT(CountAround(pixels, 512 - 120, 320 + 60, IsDialIvory), 20u);
    EXPECT_EQ(0u, CountAround(pixels, 512 + 220, 320 - 220, IsDialIvory)) << "outside the dial";

    // Both points are in picture coordinates on the horizontal through the centre, so the
    // clickable edge must fall between 150 and 210 units to the right.
    POINT inside{512 + 150, 320}, outside{512 + 210, 320};
    EXPECT_TRUE(object->HitTest(&inside));
    EXPECT_FALSE(object->HitTest(&outside));

    // After a device reset it draws the same.
    ASSERT_TRUE(ResetDevice());
    // The time source is still the fixed one, so a later frame must show the same hands, and the
    // same probes apply.
    object->Advance(0.1f);
    const std::vector<uint32_t> after = Draw(*object, L"objects3d_clock_after_reset.png");
    EXPECT_GT(CountAround(after, 512 + 70, 320, IsHandBlue), 2u) << "hour hand after the reset";
    EXPECT_GT(CountAround(after, 512 - 120, 320 + 60, IsDialIvory), 20u) << "dial after the reset";
}

// The dial seen from behind (its frame turned half about x) shows only because the model is
// drawn from both sides.
TEST_F(ObjectsOnDevice, TwoSidedModelsShowTheirBackFaces) {
    DS_Model dial;
    dial.SetMesh(DS_MeshFile(L"common_res.dll", 70).GetMesh());
    TextureSet& face = manager_->TextureSetFor(LinkKey{L"common_res.dll", 71});
    dial.SetTexture(face.CurrentFrame());
    ASSERT_TRUE(dial.HasGeometry());
    // Runs all four combinations of sidedness and turn. The one-sided passes prove that the
    // negative turn really shows the back; without them the two-sided result would say nothing.
    for (bool twoSided : {false, true}) {
        for (float turn : {3.1415927f / 2, -3.1415927f / 2}) {
            SCOPED_TRACE(std::to_string(twoSided) + " " + std::to_string(turn));
            DS_Frame frame;
            D3DXMATRIX s, r, t;
            MatrixScaling(&s, 4, 4, 4);
            MatrixRotationX(&r, turn);
            MatrixTranslation(&t, 512, 320, 0);
            // World is built as scale, then rotation, then translation. Moving the dial before
            // turning it would swing its centre about the origin and away from (512, 320).
            MatrixMultiply(&frame.World(), &s, &r);
            // The output is also the first operand, so MatrixMultiply has to cope with that
            // overlap.
            MatrixMultiply(&frame.World(), &frame.World(), &t);
            // The draw list holds a plain pointer to a frame local to this pass, so it is replaced
            // on each pass before drawing, and the frame must outlive DrawModel.
            dial.DrawList() = {&frame};
            dial.SetTwoSided(twoSided);
            ASSERT_TRUE(SUCCEEDED(device_.device()->BeginScene()));
            layer_->BeginDraw(false);
            layer_->DrawModel(dial);
            layer_->EndDraw(false);
            device_.device()->EndScene();
            const std::vector<uint32_t> pixels = device_.ReadBackBuffer();
            const bool front = turn > 0;
            // Only the one-sided dial seen from behind (false, negative turn) may have 20 or fewer
            // ivory pixels in the window; the other three combinations need at least 21.
            EXPECT_EQ(twoSided || front, CountAround(pixels, 512 - 120, 320 + 60, IsDialIvory) > 20u);
        }
    }
}

TEST_F(ObjectsOnDevice, ButterfliesFlyAndDraw) {
    DS_ButterflyConstructor butterflies;
    butterflies.Count().Set(6);
    butterflies.Picture().Assign(LinkKey{L"common_res.dll", 73});
    // These fractions of the 1024 × 640 picture give the area checked below: 0.2 and 0.8 of the
    // width are about 205 and 819, of the height 128 and 512.
    butterflies.SetFractions({0.2f, 0.8f, 0.2f, 0.8f});
    // Seeding comes before the object is created, so numbers drawn from std::rand during creation
    // as well as in flight repeat from run to run.
    std::srand(9);
    auto object = butterflies.CreateRenderObject();
    auto& array = static_cast<DS_3DObjArray&>(*object);
    // Ninety steps of 1/30, the last at 89/30, about 2.97, give the butterflies time to leave
    // their starting places before the check.
    for (int frame = 0; frame < 90; ++frame) object->Advance(frame / 30.0f);
    const std::vector<uint32_t> pixels = Draw(*object, L"objects3d_butterflies.png");
    // Orange wing pixels, none far from the area (picture 205..819 × 128..512).
    auto isWing = [](uint32_t c) { return Red(c) > 200 && Green(c) > 100 && Green(c) < 190 && Blue(c) < 80; };
    size_t wing = 0, stray = 0;
    for (UINT y = 0; y < device_.height(); ++y)
        for (UINT x = 0; x < device_.width(); ++x)
            if (isWing(device_.Pixel(pixels, x, y))) {
                ++wing;
                // The inverse of Screen: device x 400 gives 400 × 1024 / 800 = 512. The limits can
                // then be written in picture units.
                const float px = x * 1024.0f / device_.width(), py = y * 640.0f / device_.height();
                if (px < 205 - 150 || px > 819 + 150 || py < 128 - 150 || py > 512 + 150) ++stray;
            }
    EXPECT_GT(wing, 200u) << "the wings are drawn in their picture's orange";
    EXPECT_EQ(0u, stray);
    // Repeats the bounds on the nodes themselves, which also catches a butterfly that strayed
    // without showing wing-coloured pixels. _41 is the x translation of a Direct3D row-vector
    // matrix.
    for (const auto& node : array.Nodes()) {
        EXPECT_GT(node->World()._41, 205.0f - 150);
        EXPECT_LT(node->World()._41, 819.0f + 150);
    }
}

TEST_F(ObjectsOnDevice, FallingLeavesTurnAboutTheirCentres) {
    DS_3D_in_2D_array_Constructor leaves;
    leaves.Count().Set(25);
    // No id or module is given here, so these records rely on their own bytes and path and not on
    // the common resources.
    leaves.MeshRecord() = RecordOf("scenes/media/leaf.x");
    leaves.TextureRecord() = RecordOf("scenes/media/autumn_leaf.png");
    leaves.Flow().size.Set(80);
    leaves.Flow().direction.Set(270);
    leaves.Flow().sway.Set(40);
    auto object = leaves.CreateRenderObject();
    auto& array = static_cast<DS_3D_in_2D_array&>(*object);
    ASSERT_EQ(25u, array.Objects().size());
    ASSERT_TRUE(array.Model().HasGeometry());
    const D3DXVECTOR3 centre = array.Model().Centre();
    for (const auto& leaf : array.Objects()) {
        // The local matrix moves the mesh centre to the frame's origin, so a later rotation spins
        // the leaf in place instead of swinging it round the mesh file's origin. Exact comparison
        // works because negating a float loses nothing.
        EXPECT_EQ(-centre.x, leaf->Local()._41);
        EXPECT_EQ(-centre.y, leaf->Local()._42);
        EXPECT_EQ(-centre.z, leaf->Local()._43);
        EXPECT_EQ(array.Model().Radius(), leaf->BoundingSphere().radius);
    }
    // The object must lead back to a constructor that in turn points to this same object.
    EXPECT_EQ(&array, static_cast<DS_3D_in_2D_array_Constructor&>(object->Constructor()).RenderObject());
    for (int frame = 0; frame < 20; ++frame) object->Advance(frame / 30.0f);
    const std::vector<uint32_t> pixels = Draw(*object, L"objects3d_leaves.png");
    auto isLeaf = [](uint32_t c) { return Red(c) > 150 && Red(c) > Green(c) + 40 && Blue(c) < 90; };
    const size_t leafPixels = static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), isLeaf));
    EXPECT_GT(leafPixels, 1000u) << "leaves in their picture's colours";
}

// The falling objects' own records name their module's resource first, then carry bytes, then
// a path. The module is the built common resources (beside the test program's working folder):
// mesh 70 is the clock, picture 5 the 1024 × 640 background; the leaf picture is 128 × 128.
TEST_F(ObjectsOnDevice, FallingObjectRecordsTakeTheModuleThenTheBytesThenTheFile) {
    // Builds a record with an id and a module but no bytes and no path, so only the module can
    // supply it.
    const auto moduleOnly = [](int32_t id, const wchar_t* module = L"common_res.dll") {
        ResourceRecord record;
        record.id = id;
        record.module = module;
        return record;
    };
    // Takes the record by value, so the caller's id and module survive while the bytes, size and
    // path of the file are laid over them. Such a record offers several sources at once, which is
    // what makes the precedence visible.
    const auto withBytes = [](ResourceRecord record, const char* file) {
        const ResourceRecord bytes = RecordOf(file);
        record.data = RecordBytes::CopyOf(bytes.data.get(), static_cast<size_t>(bytes.size));
        record.size = bytes.size;
        record.path = bytes.path;
        return record;
    };
    ResourceRecord fileOnly;
    fileOnly.path = SourcePath("scenes/media/autumn_leaf.png");
    // The texture width tells which source won: 1024 is the module's background, 128 the leaf
    // picture from the bytes or the file, and 0 means that neither mesh nor texture may exist.
    const struct Case {
        const char* what;
        ResourceRecord mesh, texture;
        UINT textureWidth;  // 0: no texture
    } cases[] = {
        {"module resources alone", moduleOnly(70), moduleOnly(5), 1024},
        {"the module before the bytes", withBytes(moduleOnly(70), "scenes/media/leaf.x"),
         withBytes(moduleOnly(5), "scenes/media/autumn_leaf.png"), 1024},
        {"the bytes where the module lacks the id", withBytes(moduleOnly(9999), "scenes/media/leaf.x"),
         withBytes(moduleOnly(9999), "scenes/media/autumn_leaf.png"), 128},
        {"the bytes where the module is missing", withBytes(moduleOnly(70, L"missing_res.dll"), "scenes/media/leaf.x"),
         withBytes(moduleOnly(5, L"missing_res.dll"), "scenes/media/autumn_leaf.png"), 128},
        {"the file at the path", RecordOf("scenes/media/leaf.x"), fileOnly, 128},
        {"a module id nothing supplies", moduleOnly(9999), moduleOnly(9999), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DS_3D_in_2D_array_Constructor leaves;
        leaves.Count().Set(4);
        leaves.MeshRecord() = c.mesh;
        leaves.TextureRecord() = c.texture;
        leaves.Flow().size.Set(200);
        auto object = leaves.CreateRenderObject();
        auto& array = static_cast<DS_3D_in_2D_array&>(*object);
        EXPECT_EQ(array.Model().HasGeometry(), c.textureWidth != 0);
        IDirect3DTexture9* texture = array.Model().Texture();
        // Stops the test on a mismatch; the row that expects no texture then leaves through the
        // continue below, before the pointer is used.
        ASSERT_EQ(texture != nullptr, c.textureWidth != 0);
        if (!texture) continue;
        D3DSURFACE_DESC desc{};
        // Level 0 is the full-size image; smaller mipmap levels would report other widths.
        ASSERT_TRUE(SUCCEEDED(texture->GetLevelDesc(0, &desc)));
        EXPECT_EQ(desc.Width, c.textureWidth);
    }

    // Module picture 5 on the module's clock mesh: the falling clocks show the background's
    // colours, not a white untextured mesh.
    DS_3D_in_2D_array_Constructor clocks;
    clocks.Count().Set(12);
    clocks.MeshRecord() = moduleOnly(70);
    clocks.TextureRecord() = moduleOnly(5);
    clocks.Flow().size.Set(260);
    clocks.Flow().direction.Set(270);
    auto object = clocks.CreateRenderObject();
    for (int frame = 0; frame < 10; ++frame) object->Advance(frame / 30.0f);
    EXPECT_TRUE(SUCCEEDED(device_.device()->BeginScene()));
    // Clears to black in place of the layer's BeginDraw and EndDraw. The layer's background is the
    // same picture 5 that textures the clocks, so with it on screen the pixel counts couldn't tell
    // the clocks from what lies behind them.
    device_.device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    object->Draw(*layer_);
    device_.device()->EndScene();
    device_.SaveBackBuffer(gwtest::ArtefactPath(L"objects3d_module_records.png"));
    const std::vector<uint32_t> pixels = device_.ReadBackBuffer();
    auto isWhite = [](uint32_t c) { return Red(c) > 240 && Green(c) > 240 && Blue(c) > 240; };
    // The mask drops alpha, since the cleared background is opaque black and not zero.
    auto isDrawn = [](uint32_t c) { return (c & 0xFFFFFFu) != 0; };
    const size_t drawn = static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), isDrawn));
    const size_t white = static_cast<size_t>(std::count_if(pixels.begin(), pixels.end(), isWhite));
    EXPECT_GT(drawn, 2000u) << "the clocks are drawn";
    // White must stay under a twentieth of what is drawn: with 2001 drawn pixels the limit is 100,
    // so at most 99 may be white. A share is used because the covered area depends on where the
    // clocks fall.
    EXPECT_LT(white, drawn / 20) << "in the picture's colours";
}

TEST_F(ObjectsOnDevice, AMalformedMeshLeavesTheObjectEmptyAndDrawingSafe) {
    DS_3D_in_2D_array_Constructor leaves;
    leaves.Count().Set(3);
    leaves.MeshRecord() = RecordOf("scenes/media/leaf.x");
    // Only the stated size is halved; the record still has its path to the whole file. Expecting
    // no geometry therefore also means that broken bytes don't lead to the file being loaded
    // instead.
    leaves.MeshRecord().size /= 2;  // cut in the middle
    auto object = leaves.CreateRenderObject();
    auto& array = static_cast<DS_3D_in_2D_array&>(*object);
    EXPECT_FALSE(array.Model().HasGeometry());
    // Advancing and drawing have no result to compare here; an object without geometry just has to
    // get through both.
    object->Advance(0.5f);
    Draw(*object, L"objects3d_broken_mesh.png");

    DS_ButterflyConstructor butterflies;
    // Replaces the default body link with one that can't be resolved. Model 0 stays empty while
    // model 1 keeps its wing mesh, so one missing mesh must not take the other down.
    butterflies.BodyMesh().Assign(LinkKey{L"C:\\missing\\body.x", 1});
    auto flying = butterflies.CreateRenderObject();
    EXPECT_FALSE(static_cast<DS_3DObjArray&>(*flying).Models()[0].HasGeometry());
    EXPECT_TRUE(static_cast<DS_3DObjArray&>(*flying).Models()[1].HasGeometry()) << "the wings still fly";
    flying->Advance(0.1f);
    Draw(*flying, L"objects3d_missing_body.png");
}
