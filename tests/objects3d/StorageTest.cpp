// The 3D constructors' stored forms: records written out by hand from the stream layout, every
// stored version, and round trips at non-default values.
#include <gtest/gtest.h>

#include <memory>

#include "document/ClassHeader.h"
#include "document/ReaderRegistry.h"
#include "document/StreamWriter.h"
#include "objects3d/Array3DIn2D.h"
#include "objects3d/ButterflyConstructor.h"
#include "objects3d/ClockConstructor.h"
#include "scene/LayerMetrics.h"
#include "tests/support/RoundTrip.h"

namespace {

// The cast comes before ownership moves. If the record yields another type, `read` still owns the
// object and destroys it, and the caller gets null, which is why callers assert the result before
// using it.
template <class T>
std::unique_ptr<T> ReadAs(const gwtest::Bytes& bytes) {
    std::unique_ptr<DS_ABObj_Constructor> read;
    EXPECT_TRUE(gwtest::ReadExactly(bytes, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read));
    auto* typed = dynamic_cast<T*>(read.get());
    if (!typed) return nullptr;
    // Released only after the cast has succeeded, so exactly one unique_ptr owns the object at the
    // return.
    read.release();
    return std::unique_ptr<T>(typed);
}

// A link is stored as its path followed by a 64-bit number, the same two parts that the tests
// compare through LinkKey.
void WriteLink(DS_IOF_W& w, const std::wstring& path, int64_t stamp) {
    w.WriteString(path);
    w.WriteInt64(stamp);
}

// The "DS_3D_Obj_Ctrl" section: count 3, size 120, picture ("wings.dll", 5), mesh ("C:\m.x", 9),
// then a view section with the area's left fraction at 0.25.
void Write3DObjSection(DS_IOF_W& w) {
    WriteClassHeader(w, L"DS_3D_Obj_Ctrl", 1);
    w.WriteUInt(3);
    w.WriteUInt(120);
    WriteLink(w, L"wings.dll", 5);
    WriteLink(w, L"C:\\m.x", 9);
    // The butterfly is only a carrier here: the cast hands its DS_ViewObjCtrl part to
    // WriteSection, so the nested section need not be spelled out by hand.
    DS_ButterflyConstructor view;
    view.SetFractions({0.25f, 1.0f, 0.0f, 1.0f});
    gw::WriteSection(static_cast<const DS_ViewObjCtrl&>(view), w);
}

// Counterpart of Write3DObjSection: the values here repeat the ones written there, so change both
// together.
void Expect3DObjFields(DS_3D_Obj_Ctrl& c) {
    EXPECT_EQ(3u, c.Count().Value());
    EXPECT_EQ(120u, c.Size().Value());
    EXPECT_EQ((LinkKey{L"wings.dll", 5}), c.Picture().Key());
    EXPECT_EQ((LinkKey{L"C:\\m.x", 9}), c.Mesh().Key());
    EXPECT_FLOAT_EQ(0.25f, c.Fractions().left);
}

// The layer metrics are shared state reached through a reference. Each test runs against a 1920 ×
// 1080 picture, which fixes the default clock centre at (960, 540), and the former metrics are put
// back afterwards so that other tests don't inherit this size.
class Storage3D : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = CurrentLayerMetrics();
        CurrentLayerMetrics().pictureWidth = 1920;
        CurrentLayerMetrics().pictureHeight = 1080;
    }
    void TearDown() override { CurrentLayerMetrics() = saved_; }
    LayerMetrics saved_;
};

}  // namespace

TEST_F(Storage3D, ButterflyRecordsOfEveryVersion) {
    for (int32_t version : {1, 2}) {
        SCOPED_TRACE(version);
        DS_IOF_W w;
        WriteClassHeader(w, L"DS_ButterflyConstructor", version);
        WriteLink(w, L"body.dll", 7);
        WriteLink(w, L"C:\\body.x", 8);
        w.WriteUInt(30);
        w.WriteUInt(70);
        // The float belongs only to version 2 records. Written for version 1 as well, it would sit
        // where the reader expects the next section and shift everything after it.
        if (version >= 2) w.WriteFloat(1.75f);
        Write3DObjSection(w);
        auto butterfly = ReadAs<DS_ButterflyConstructor>(w.TakeBytes());
        ASSERT_TRUE(butterfly);
        EXPECT_EQ((LinkKey{L"body.dll", 7}), butterfly->BodyPicture().Key());
        EXPECT_EQ((LinkKey{L"C:\\body.x", 8}), butterfly->BodyMesh().Key());
        EXPECT_EQ(30u, butterfly->ValueA().Value());
        EXPECT_EQ(70u, butterfly->ValueB().Value());
        // 1.75 differs from the fallback of 1.0, so a version 2 reader that skipped the stored
        // scale would be noticed.
        EXPECT_FLOAT_EQ(version >= 2 ? 1.75f : 1.0f, butterfly->WingScale()) << "no wing scale before version 2";
        Expect3DObjFields(*butterfly);
        EXPECT_EQ(1, butterfly->AreaFlag());
        EXPECT_EQ(0, butterfly->KindQuery());
    }
}

// Pins the built-in values of a new butterfly. The body mesh and the inherited mesh are separate
// links, 68 and 69, so mixing them up fails here.
TEST_F(Storage3D, ButterflyDefaults) {
    DS_ButterflyConstructor butterfly;
    EXPECT_EQ((LinkKey{L"common_res.dll", 6}), butterfly.BodyPicture().Key());
    EXPECT_EQ((LinkKey{L"common_res.dll", 68}), butterfly.BodyMesh().Key());
    EXPECT_EQ((LinkKey{L"common_res.dll", 69}), butterfly.Mesh().Key());
    EXPECT_EQ(100u, butterfly.Size().Value());
    EXPECT_EQ(1u, butterfly.Count().Value());
    EXPECT_EQ(50u, butterfly.Speed().Value());
    EXPECT_EQ(1, butterfly.AreaFlag());
}

TEST_F(Storage3D, ClockRecord) {
    DS_IOF_W w;
    WriteClassHeader(w, L"DS_ClockConstructor", 1);
    // Six different values, so two swapped fields can't pass. The rectangle is 200 wide although
    // the section below stores size 120: recomputing it from that size around (200, 150) would
    // give 140 to 260 across, so the test also shows that the stored sides survive reading.
    for (int32_t v : {100, 300, 50, 250, 200, 150}) w.WriteInt(v);  // left, right, top, bottom, centre
    WriteLink(w, L"hands.dll", 4);
    Write3DObjSection(w);
    auto clock = ReadAs<DS_ClockConstructor>(w.TakeBytes());
    ASSERT_TRUE(clock);
    const MediaRectangle& r = clock->ClockRectangle();
    EXPECT_EQ((std::array<int, 6>{100, 300, 50, 250, 200, 150}),
              (std::array<int, 6>{r.left.Value(), r.right.Value(), r.top.Value(), r.bottom.Value(), r.extraX.Value(), r.extraY.Value()}));
    EXPECT_EQ((LinkKey{L"hands.dll", 4}), clock->HandPicture().Key());
    Expect3DObjFields(*clock);
    EXPECT_EQ(1, clock->KindQuery());
    const ScreenQuad quad = clock->GetAreaQuad();
    // The quad is listed as left, top, right, bottom, while the record holds left, right, top,
    // bottom.
    EXPECT_EQ((std::array<float, 4>{100, 50, 300, 250}), (std::array<float, 4>{quad.Left(), quad.Top(), quad.Right(), quad.Bottom()}));
    // (100, 250) is the bottom left corner, so points on the edge count as inside; x = 99 is one
    // pixel too far left.
    EXPECT_TRUE(clock->ContainsPoint(100, 250));
    EXPECT_FALSE(clock->ContainsPoint(99, 100));
}

TEST_F(Storage3D, ClockDefaultsAndGeometryFollowSizeAndCentre) {
    DS_ClockConstructor clock;
    EXPECT_EQ((LinkKey{L"common_res.dll", 70}), clock.Mesh().Key());
    EXPECT_EQ((LinkKey{L"common_res.dll", 71}), clock.Picture().Key());
    EXPECT_EQ((LinkKey{L"common_res.dll", 72}), clock.HandPicture().Key());
    EXPECT_EQ(400u, clock.Size().Value());
    // Fetches the rectangle anew on each call, so every check sees the sides as they stand after
    // the latest change.
    auto sides = [&] {
        const MediaRectangle& r = clock.ClockRectangle();
        return std::array<int, 4>{r.left.Value(), r.right.Value(), r.top.Value(), r.bottom.Value()};
    };
    EXPECT_EQ((std::array<int, 4>{760, 1160, 340, 740}), sides()) << "size 400 centred at (960, 540)";
    // 101 ÷ 2 gives 50, so the sides lie 50 either side of the centre: 960 ± 50 and 540 ± 50. The
    // rectangle is 100 across, not 101.
    clock.Size().Set(101);  // halved in integers
    EXPECT_EQ((std::array<int, 4>{910, 1010, 490, 590}), sides());
    // Moving the centre's x shifts left and right to 100 ± 50 and leaves top and bottom alone.
    clock.ClockRectangle().extraX.Set(100);
    EXPECT_EQ((std::array<int, 4>{50, 150, 490, 590}), sides());
    DS_ClockConstructor copy(clock);
    // 60 − 50 puts the copy's top at 10. The original must stay at 490, which fails if the copied
    // values still update the rectangle they came from.
    copy.ClockRectangle().extraY.Set(60);
    EXPECT_EQ(10, copy.ClockRectangle().top.Value()) << "the copy keeps its own rectangle in step";
    EXPECT_EQ(490, clock.ClockRectangle().top.Value());
}

TEST_F(Storage3D, ArrayOf3DObjectsRecord) {
    const uint8_t meshBytes[] = {'x', 'o', 'f', ' '};
    ResourceRecord mesh;
    mesh.path = L"C:\\leaf.x";
    mesh.size = 4;
    mesh.data = RecordBytes::CopyOf(meshBytes, 4);
    // Only the path is set, so the record also covers a resource without bytes beside one that has
    // them.
    ResourceRecord texture;
    texture.path = L"C:\\leaf.png";

    DS_IOF_W w;
    WriteClassHeader(w, L"DS_3D_in_2D_array_Constructor", 1);
    w.WriteString(L"Leaves");
    w.WriteUInt(25);
    w.WriteRecord(mesh);
    w.WriteRecord(texture);
    for (uint32_t v : {60u, 40u, 30u, 20u, 150u}) w.WriteUInt(v);  // size, speed, sway, turn rate, spin
    w.WriteUInt(90);                                              // direction
    // The name is stored twice, at the front of the record and again in the base section. This
    // object supplies the base section and needs the same name, or the bytes written back later
    // could not match.
    DS_3D_in_2D_array_Constructor base;
    base.SetName(L"Leaves");
    gw::WriteSection(static_cast<const DS_ABObj_Constructor&>(base), w);
    const gwtest::Bytes record = w.TakeBytes();

    auto leaves = ReadAs<DS_3D_in_2D_array_Constructor>(record);
    ASSERT_TRUE(leaves);
    EXPECT_EQ(L"Leaves", leaves->Name());
    EXPECT_EQ(L"Leaves", leaves->NameCopy());
    EXPECT_EQ(25u, leaves->Count().Value());
    EXPECT_EQ(L"C:\\leaf.x", leaves->MeshRecord().path);
    // Stops the test on a wrong size before the next line indexes into the data.
    ASSERT_EQ(4, leaves->MeshRecord().size);
    EXPECT_EQ('f', leaves->MeshRecord().data[2]);
    EXPECT_EQ(L"C:\\leaf.png", leaves->TextureRecord().path);
    const FlowParameters& flow = leaves->Flow();
    EXPECT_EQ((std::array<unsigned, 6>{60, 40, 30, 20, 150, 90}),
              (std::array<unsigned, 6>{flow.size.Value(), flow.speed.Value(), flow.sway.Value(), flow.turnRate.Value(),
                                       flow.spin.Value(), flow.direction.Value()}));
    // The vectors are recomputed from the stored direction: 90 degrees is up the picture.
    EXPECT_NEAR(0.0f, flow.DirectionVector().x, 1e-6f);
    EXPECT_NEAR(-1.0f, flow.DirectionVector().y, 1e-6f);
    EXPECT_NEAR(-1.0f, flow.CrossVector().x, 1e-6f);
    EXPECT_NEAR(0.0f, flow.CrossVector().y, 1e-6f);
    // Comparing whole records also covers stored fields that have no check of their own above.
    EXPECT_EQ(record, gwtest::WriteBytes(*leaves)) << "written back unchanged";

    // A renamed object stores its new name in both places.
    leaves->SetName(L"Autumn");
    auto renamed = ReadAs<DS_3D_in_2D_array_Constructor>(gwtest::WriteBytes(*leaves));
    ASSERT_TRUE(renamed);
    EXPECT_EQ(L"Autumn", renamed->NameCopy());
}

// With y pointing down, the direction is (cos a, −sin a), and the cross vector is the direction a
// quarter turn further on: at 0 degrees it is (0, −1), which is the direction at 90.
TEST_F(Storage3D, DirectionVectorsFollowTheAngle) {
    const struct {
        unsigned degrees;
        float dx, dy, cx, cy;
    } cases[] = {
        {0, 1, 0, 0, -1},
        {90, 0, -1, -1, 0},
        {180, -1, 0, 0, 1},
        {270, 0, 1, 1, 0},
    };
    // One object goes through all the angles, so vectors left over from the previous angle would
    // fail the next case.
    FlowParameters flow;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        flow.direction.Set(c.degrees);
        EXPECT_NEAR(c.dx, flow.DirectionVector().x, 1e-6f);
        EXPECT_NEAR(c.dy, flow.DirectionVector().y, 1e-6f);
        EXPECT_NEAR(c.cx, flow.CrossVector().x, 1e-6f);
        EXPECT_NEAR(c.cy, flow.CrossVector().y, 1e-6f);
    }
}

// The values differ from the defaults where those are known, because a field lost in storage would
// come back at its default: a dropped butterfly size would read as 100, not 80. Each object is
// passed as its base type, matching what ReadConstructor returns.
TEST_F(Storage3D, RoundTripsAtOtherValues) {
    auto readConstructor = [](DS_IOF_Virtual& s) { return ReadConstructor(s); };
    DS_ButterflyConstructor butterfly;
    butterfly.Count().Set(4);
    butterfly.Size().Set(80);
    butterfly.SetWingScale(0.8f);
    butterfly.ValueA().Set(12);
    butterfly.Picture().Assign(LinkKey{L"common_res.dll", 73});
    butterfly.SetFractions({0.1f, 0.9f, 0.2f, 0.7f});
    EXPECT_TRUE(gwtest::RoundTrips(static_cast<const DS_ABObj_Constructor&>(butterfly), readConstructor));

    DS_ClockConstructor clock;
    clock.Size().Set(300);
    // With size 300 this moves the sides to 350 and 650, so the rectangle being stored is not the
    // default one either.
    clock.ClockRectangle().extraX.Set(500);
    clock.HandPicture().Assign(LinkKey{L"C:\\hands.png", 3});
    EXPECT_TRUE(gwtest::RoundTrips(static_cast<const DS_ABObj_Constructor&>(clock), readConstructor));

    DS_3D_in_2D_array_Constructor leaves;
    leaves.SetName(L"Leaves");
    leaves.Count().Set(12);
    // 250 degrees lies off the axes, so both components of each vector are non-zero.
    leaves.Flow().direction.Set(250);
    leaves.Flow().spin.Set(20);
    leaves.MeshRecord().path = L"C:\\leaf.x";
    EXPECT_TRUE(gwtest::RoundTrips(static_cast<const DS_ABObj_Constructor&>(leaves), readConstructor));
}
