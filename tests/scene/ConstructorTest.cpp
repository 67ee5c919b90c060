/*
 * Exercises scene constructors, the stored settings from which render objects are made: their
 * areas, clocks, timelines, cloning, old and new file layouts, sprite properties and edge
 * controls. Areas are kept as fractions and turned into pixels through process-wide layer metrics,
 * so tests that depend on pixels set those metrics with ScopedLayerMetrics first. The layout tests
 * write sections field by field and read them with ReadConstructor, which makes the order of the
 * Write calls the format under test. The last test takes a stored constructor through reading,
 * instantiation and advancing to pixels on a device.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "document/StreamWriter.h"
#include "scene/ABObjConstructor.h"
#include "scene/BaseSpriteProp.h"
#include "scene/BoundControl.h"
#include "scene/LayerMetrics.h"
#include "scene/SceneView.h"
#include "scene/ViewObjCtrl.h"
#include "tests/platform/PictureBytes.h"
#include "tests/scene/TestConstructors.h"
#include "tests/support/RoundTrip.h"
#include "tests/support/TestDevice.h"

namespace {

// Sets the process-wide layer metrics for one test and puts the previous ones back.
class ScopedLayerMetrics {
public:
    // The old metrics are copied before the body overwrites the shared object. Two of these can be
    // nested, as some tests do to imitate a change of size: they are destroyed in reverse order,
    // so the outermost one restores the original values.
    ScopedLayerMetrics(int32_t width, int32_t height) : saved_(CurrentLayerMetrics()) {
        CurrentLayerMetrics().pictureWidth = width;
        CurrentLayerMetrics().pictureHeight = height;
    }
    // Restoring in the destructor also covers a test that an ASSERT macro leaves early, which
    // would otherwise pass its metrics on to the tests after it.
    ~ScopedLayerMetrics() { CurrentLayerMetrics() = saved_; }

private:
    LayerMetrics saved_;
};

// Writes the constructor and reads it back through the family reader, which has to find the
// concrete class from the data. A failed read is recorded but does not stop the test, so the
// returned pointer may be null.
std::unique_ptr<DS_ABObj_Constructor> ReadBackConstructor(const DS_ABObj_Constructor& constructor) {
    std::unique_ptr<DS_ABObj_Constructor> copy;
    EXPECT_TRUE(gwtest::ReadExactly(gwtest::WriteBytes(constructor),
                                    [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, copy));
    return copy;
}

TEST(ViewObjCtrl, AreaPixelsFollowFractionsAndLayerMetrics) {
    // Pixels are cut off, not rounded: 0.1 of 768 is 76.8 and gives 76, and 0.9 of 768 is 691.2
    // and gives 691. Fractions outside 0 to 1 are kept, so -0.5 of 640 is -320, and a layer
    // without size yields zeros.
    const struct {
        int32_t W, H;
        DS_ViewObjCtrl::AreaFractions fractions;
        int left, right, top, bottom;
    } cases[] = {
        {2000, 1200, {0, 1, 0, 1}, 0, 2000, 0, 1200},
        {1024, 768, {0.25f, 0.5f, 0.1f, 0.9f}, 256, 512, 76, 691},
        {0, 0, {0.25f, 0.5f, 0.1f, 0.9f}, 0, 0, 0, 0},
        {640, 480, {-0.5f, 1.5f, -0.25f, 1.25f}, -320, 960, -120, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << "x" << c.H);
        ScopedLayerMetrics metrics(c.W, c.H);
        Test_AreaConstructor constructor;
        constructor.SetFractions(c.fractions);
        EXPECT_EQ(constructor.Area().left.Value(), c.left);
        EXPECT_EQ(constructor.Area().right.Value(), c.right);
        EXPECT_EQ(constructor.Area().top.Value(), c.top);
        EXPECT_EQ(constructor.Area().bottom.Value(), c.bottom);
        // Deriving pixels never rounds the master fractions.
        EXPECT_EQ(constructor.Fractions().left, c.fractions.left);
        EXPECT_EQ(constructor.Fractions().bottom, c.fractions.bottom);
        // The quad is built from the fractions directly and keeps the part that the pixel values
        // lose: at a height of 768 its bottom is 691.2, not 691.
        const ScreenQuad quad = constructor.GetAreaQuad();
        EXPECT_FLOAT_EQ(quad.Left(), c.fractions.left * c.W);
        EXPECT_FLOAT_EQ(quad.Bottom(), c.fractions.bottom * c.H);
        EXPECT_EQ(quad.corners[0].y, quad.Bottom());  // lower-left first
    }
}

// Covers the opposite direction: setting a pixel value rewrites its fraction, 100 of 1000 giving
// 0.1 and 250 of 500 giving 0.5, and leaves the untouched edges alone.
TEST(ViewObjCtrl, EditingPixelsMovesTheFractions) {
    ScopedLayerMetrics metrics(1000, 500);
    Test_AreaConstructor constructor;
    constructor.Area().left.Set(100);
    constructor.Area().bottom.Set(250);
    EXPECT_FLOAT_EQ(constructor.Fractions().left, 0.1f);
    EXPECT_FLOAT_EQ(constructor.Fractions().bottom, 0.5f);
    EXPECT_FLOAT_EQ(constructor.Fractions().right, 1.0f);
    ScopedLayerMetrics resized(2000, 1000);
    // After the metrics change, the pixels are derived again from the fractions: 0.1 of 2000 is
    // 200 and 0.5 of 1000 is 500. The earlier pixel edits survive through the fractions alone.
    constructor.UpdateAreaPixels();
    EXPECT_EQ(constructor.Area().left.Value(), 200);
    EXPECT_EQ(constructor.Area().bottom.Value(), 500);
}

TEST(ViewObjCtrl, SimulationClock) {
    // Speed 50 is normal speed. A first interval of 0.5 s is limited to a step of 0.2 and a raw
    // step of 0.1, so the two have different limits. Going from 1.0 back to 0.9 counts as 0.1
    // forward, and with the limited first step the total is 0.2 + 0.1 = 0.3. Speed 0 stops the
    // simulation, but the raw step still reports 0.1.
    const struct {
        unsigned int speed;
        std::vector<float> times;
        float step, total, raw;
    } cases[] = {
        {50, {0.5f}, 0.2f, 0.2f, 0.1f},                // the interval is clamped
        {50, {0.05f, 0.1f}, 0.05f, 0.1f, 0.05f},
        {100, {0.05f, 0.1f}, 0.1f, 0.2f, 0.05f},       // twice the speed
        {50, {1.0f, 0.9f}, 0.1f, 0.3f, 0.1f},          // a clock running back still moves forward
        {0, {0.1f, 0.2f}, 0.0f, 0.0f, 0.1f},
    };
    for (const auto& c : cases) {
        // A new constructor for each case starts its clock at zero, so the first time in the list
        // is also the first interval.
        Test_AreaConstructor constructor;
        constructor.Speed().Set(c.speed);
        for (float t : c.times) constructor.SimulationStep(t);
        EXPECT_NEAR(constructor.SimulationStepSize(), c.step, 1e-6f) << c.speed;
        EXPECT_NEAR(constructor.SimulationTime(), c.total, 1e-6f) << c.speed;
        EXPECT_NEAR(constructor.RawStep(), c.raw, 1e-6f) << c.speed;
    }
}

TEST(ViewObjCtrl, RandomPointsStayInTheArea) {
    ScopedLayerMetrics metrics(1000, 800);
    Test_AreaConstructor constructor;
    // On a layer of 1000 by 800 these fractions span x from 200 to 400 and y from 400 to 600. The
    // limits themselves are allowed.
    constructor.SetFractions({0.2f, 0.4f, 0.5f, 0.75f});
    for (int i = 0; i < 500; ++i) {
        const D3DXVECTOR3 p = constructor.RandomPointInArea();
        EXPECT_GE(p.x, 200.0f);
        EXPECT_LE(p.x, 400.0f);
        EXPECT_GE(p.y, 400.0f);
        EXPECT_LE(p.y, 600.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
}

TEST(Constructors, CloneCopiesSettingsAndStartsAFreshTimeline) {
    ScopedLayerMetrics metrics(1000, 1000);
    Test_AreaConstructor original;
    original.SetName(L"rain.png");
    original.SetTag(5);
    original.colour = 0x80123456u;
    original.SetFractions({0.1f, 0.2f, 0.3f, 0.4f});
    original.Timeline().ModeParam().Set(1);
    original.Timeline().IntervalsParam().Insert({1, 2, 1.5f, 1.75f});
    // Moves the original's timeline so that the clone's local time of 0 shows a fresh start and
    // not a copied position.
    original.Timeline().Advance(4.0f);

    // The size changes between setting up the original and cloning it. The clone's left edge is
    // then 0.1 of 2000 and its bottom 0.4 of 500, both 200, while the original keeps the 100 it
    // derived earlier. Copied pixels would show up as 100 and 400.
    ScopedLayerMetrics resized(2000, 500);
    const auto clone = original.Clone();
    auto& copy = static_cast<Test_AreaConstructor&>(*clone);
    EXPECT_EQ(copy.Name(), L"rain.png");
    EXPECT_EQ(copy.Tag(), 5);
    EXPECT_EQ(copy.colour, 0x80123456u);
    EXPECT_EQ(copy.Timeline().Mode(), 1);
    EXPECT_EQ(copy.Timeline().Intervals(), original.Timeline().Intervals());
    EXPECT_NE(&copy.Timeline(), &original.Timeline());
    EXPECT_EQ(copy.Timeline().LocalTime(), 0.0f);
    // The clone's pixels come from the fractions and today's metrics.
    EXPECT_EQ(copy.Area().left.Value(), 200);
    EXPECT_EQ(copy.Area().bottom.Value(), 200);
    EXPECT_EQ(original.Area().left.Value(), 100);
}

TEST(Constructors, RenderObjectOwnsACloneAndAdvancesWithItsTimeline) {
    Test_AreaConstructor constructor;
    constructor.Timeline().ModeParam().Set(1);
    auto object = constructor.CreateRenderObject();
    ASSERT_TRUE(object);
    // The object works on its own copy, so advancing it cannot change the constructor it came
    // from, and several objects can be made from the same one.
    EXPECT_NE(&object->Constructor(), &constructor);
    EXPECT_TRUE(object->Visible());
    EXPECT_EQ(object->Kind(), DS_ABObj::kKindVisual);
    EXPECT_FALSE(object->UsesSceneTexture());
    EXPECT_FALSE(object->HitTest(nullptr));
    object->Constructor().ResetTimeline();
    // Advance moves the timeline of the object's clone and passes on the resulting local time. The
    // value returned and the value that the object saw while updating must agree.
    EXPECT_FLOAT_EQ(object->Advance(3.0f), 3.0f);
    EXPECT_FLOAT_EQ(static_cast<Test_AreaObject&>(*object).lastLocalTime, 3.0f);
    EXPECT_EQ(object->Constructor().Timeline().VisibilityState(), VisibilityKind::FadingIn);
    // The slide's constructor never moved.
    EXPECT_EQ(constructor.Timeline().VisibilityState(), VisibilityKind::Invisible);
    // Deactivating hides the object by itself, without any change to its timeline.
    object->SetActive(false);
    EXPECT_FALSE(object->Visible());
}

TEST(Constructors, RoundTripThroughTheConstructorFamily) {
    ScopedLayerMetrics metrics(2000, 1200);
    Test_AreaConstructor area;
    area.SetName(L"area");
    area.colour = 0x7F00FF00u;
    area.SetFractions({0.25f, 0.75f, 0.125f, 0.875f});
    area.Speed().Set(80);
    area.Timeline().ModeParam().Set(2);
    area.Timeline().IntervalsParam().Insert({0, 5, 1, 4});
    // The bytes start with the name of the concrete class, and ReadConstructor returns a base
    // pointer. The dynamic_cast below therefore also proves the type, since a cast to the wrong
    // reference type throws std::bad_cast.
    EXPECT_TRUE(gwtest::RoundTrips(area, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }));
    const auto read = ReadBackConstructor(area);
    ASSERT_TRUE(read);
    auto& copy = dynamic_cast<Test_AreaConstructor&>(*read);
    EXPECT_EQ(copy.Fractions().right, 0.75f);
    EXPECT_EQ(copy.Speed().Value(), 80u);
    // The pixel edge agrees with its fraction after reading: 0.875 of 1200 is 1050.
    EXPECT_EQ(copy.Area().bottom.Value(), 1050);
    EXPECT_EQ(copy.Timeline().Mode(), 2);

    Test_SpriteConstructor sprite;
    sprite.Count().Set(12);
    sprite.Transparency().Set(50);
    sprite.Colour().Set(0x0000FF);
    sprite.Blend().Set(1);
    sprite.FlipVertical().Set(1);
    sprite.StaticFlag().Set(1);
    sprite.PictureSpeed().Set(250);
    sprite.Picture() = DS_ImageFileLink(L"common_res.dll", 40);
    EXPECT_TRUE(gwtest::RoundTrips(sprite, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }));
    const auto readSprite = ReadBackConstructor(sprite);
    auto& s = dynamic_cast<Test_SpriteConstructor&>(*readSprite);
    EXPECT_EQ(s.Count().Value(), 12u);
    // Transparency is stored in percent and put out as opacity: 50 % leaves half of 255, which is
    // 127.5 and is cut to 127.
    EXPECT_EQ(s.Transparency().Output(), 127);
    // Picture speed is a percentage too, so 250 comes out as a factor of 2.5.
    EXPECT_NEAR(s.PictureSpeed().Output(), 2.5f, 1e-6f);
    EXPECT_EQ(s.Picture().Stamp(), 40);
}

TEST(Constructors, OldestTimelineLessLayoutKeepsTheDefaultTimeline) {
    // A DS_ABObj_Constructor section of version 1 holds only the name.
    DS_IOF_W w;
    w.WriteString(L"Test_AreaConstructor");
    w.WriteInt(1);
    // The test class stores its own colour before the section of its base class, unlike the sprite
    // class, whose fields follow the base section. Each nested section begins with its class name
    // and version.
    w.WriteUInt(0xFF00FF00u);
    w.WriteString(L"DS_ViewObjCtrl");
    w.WriteInt(1);  // no speed either
    for (int i = 0; i < 6; ++i) w.WriteInt(0);
    for (float f : {0.0f, 1.0f, 0.0f, 1.0f}) w.WriteFloat(f);
    w.WriteByte(1);
    w.WriteString(L"DS_ABObj_Constructor");
    w.WriteInt(1);
    w.WriteString(L"old");
    std::unique_ptr<DS_ABObj_Constructor> read;
    ASSERT_TRUE(gwtest::ReadExactly(w.TakeBytes(), [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read));
    auto& c = dynamic_cast<Test_AreaConstructor&>(*read);
    EXPECT_EQ(c.Name(), L"old");
    // These three values are not in the bytes: a speed of 50, timeline mode 0 and a fade-in of
    // half a second are what a new constructor starts with. Reading an old layout must leave them
    // untouched.
    EXPECT_EQ(c.Speed().Value(), 50u);
    EXPECT_EQ(c.AreaFlag(), 1);
    EXPECT_EQ(c.Timeline().Mode(), 0);
    EXPECT_FLOAT_EQ(c.Timeline().FadeInSeconds(), 0.5f);
}

// The sprite-property section of a given version, fields with recognisable values.
gwtest::Bytes SpriteSection(int32_t version, bool withTimeline = true) {
    // Newer layouts mostly append fields, so the version checks at the end build on each other.
    // Versions 1 and 2 differ inside as well: both carry a speed of their own, and version 1 holds
    // pictures inline where later ones hold links. A new version needs its fields added here and a
    // row in the table of the test below.
    DS_IOF_W w;
    w.WriteString(L"Test_SpriteConstructor");
    w.WriteInt(1);
    w.WriteString(L"DS_BaseSpriteProp");
    w.WriteInt(version);
    w.WriteString(L"DS_ViewObjCtrl");
    w.WriteInt(2);
    for (int v : {0, 2000, 0, 1200, 0, 0}) w.WriteInt(v);
    for (float f : {0.0f, 1.0f, 0.0f, 1.0f}) w.WriteFloat(f);
    w.WriteByte(1);
    // This speed belongs to the base section. Versions 1 and 2 write 75 again further down, and
    // the later value has to win, so the test expects 75 for them and 50 from version 3 on.
    w.WriteUInt(50);
    w.WriteString(L"DS_ABObj_Constructor");
    w.WriteInt(withTimeline ? 2 : 1);
    w.WriteString(L"snow.png");
    if (withTimeline) gw::WriteSection(DS_TimeLineControl(), w);
    w.WriteUInt(7);                   // count
    if (version < 3) w.WriteUInt(75); // speed of the old layouts
    w.WriteUInt(175);                 // sprite size
    w.WriteUInt(100);                 // transparency
    const unsigned long blend = 1;
    w.WriteULong(blend);
    w.WriteInt(0x00FF00);
    for (float f : {2.0f, 0.25f, 0.75f, 0.5f, 1.5f}) w.WriteFloat(f);
    if (version == 1) {
        w.WriteInt(0);
        w.WriteRecord(ResourceRecord{});
    } else {
        // The qualified call writes the link with the base class's Write, without whatever the
        // derived class would do in its place. The first link is the picture and the second the
        // overlay.
        DS_ImageFileLink(L"common_res.dll", 12).DS_FileLink3::Write(w);
        DS_ImageFileLink().DS_FileLink3::Write(w);
    }
    w.WriteUInt(3);
    w.WriteFloat(0.5f);
    w.WriteUInt(4);   // frame count
    w.WriteFloat(8);  // frames per second
    w.WriteByte(1);
    if (version == 1) {
        // No frame delays follow the inline pictures. Version 1 ends here, so none of the later
        // fields may be read from it.
        w.WriteInt(0);
        return w.TakeBytes();
    }
    if (version >= 4) w.WriteInt(1);
    if (version >= 5) {
        // The two flip flags differ on purpose: vertical is 1 and horizontal 0, so reading them in
        // the wrong order is noticed.
        w.WriteInt(1);
        w.WriteInt(0);
    }
    if (version >= 6) w.WriteInt(1);
    if (version >= 7) w.WriteUInt(300);
    return w.TakeBytes();
}

TEST(BaseSpriteProp, EveryStoredLayoutReadsItsFieldsAndKeepsDefaultsForTheRest) {
    // Each row lists what a version must yield, with defaults where it has no such field. Source
    // first appears in version 4, the vertical flip in 5, the static flag in 6 and the picture
    // speed in 7, where 300 % reads as 3. Version 1 has no link, so its stamp stays 0.
    const struct {
        int32_t version;
        unsigned int speed;
        int32_t source;
        int flipV, staticFlag;
        float pictureSpeed;
        int64_t pictureStamp;
    } cases[] = {
        {1, 75, 0, 0, 0, 1.0f, 0},   {2, 75, 0, 0, 0, 1.0f, 12}, {3, 50, 0, 0, 0, 1.0f, 12},
        {4, 50, 1, 0, 0, 1.0f, 12},  {5, 50, 1, 1, 0, 1.0f, 12}, {6, 50, 1, 1, 1, 1.0f, 12},
        {7, 50, 1, 1, 1, 3.0f, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        std::unique_ptr<DS_ABObj_Constructor> read;
        ASSERT_TRUE(gwtest::ReadExactly(SpriteSection(c.version), [](DS_IOF_Virtual& s) { return ReadConstructor(s); },
                                        read));
        auto& s = dynamic_cast<Test_SpriteConstructor&>(*read);
        EXPECT_EQ(s.Name(), L"snow.png");
        EXPECT_EQ(s.Count().Value(), 7u);
        EXPECT_EQ(s.Speed().Value(), c.speed);
        EXPECT_EQ(s.SpriteSize().Value(), 175u);
        EXPECT_EQ(s.Transparency().Output(), 0);  // 100 % transparent
        EXPECT_EQ(s.Blend().Value(), 1);
        EXPECT_EQ(s.Colour().Value(), 0x00FF00u);
        EXPECT_FLOAT_EQ(s.BlinkRate(), 2.0f);
        EXPECT_FLOAT_EQ(s.SizeMaximum(), 1.5f);
        EXPECT_EQ(s.FrameCount(), 4u);
        EXPECT_TRUE(s.StripFlag());
        EXPECT_EQ(s.PictureSource(), c.source);
        EXPECT_EQ(s.FlipVertical().Value(), c.flipV);
        EXPECT_EQ(s.FlipHorizontal().Value(), 0);
        EXPECT_EQ(s.StaticFlag().Value(), c.staticFlag);
        EXPECT_NEAR(s.PictureSpeed().Output(), c.pictureSpeed, 1e-6f);
        EXPECT_EQ(s.Picture().Stamp(), c.pictureStamp);
        const PictureInfo info = s.GetPictureInfo();
        // The picture info points at the link inside the constructor and does not own one, so it
        // must not outlive the constructor. The step of 0.25 is the width of one of 4 frames in
        // the strip.
        EXPECT_EQ(info.link, &s.Picture());
        EXPECT_EQ(info.source, c.source);
        EXPECT_FLOAT_EQ(info.uStep, 0.25f);
    }
}

TEST(BaseSpriteProp, InlinePicturesOfTheFirstLayoutBecomeManagedLinks) {
    gwtest::TestDevice dev(64, 64);
    ASSERT_TRUE(dev.ok());
    DS_DocResManager manager(dev.device());
    DS_DocResManager* previous = CurrentResManager();
    // Inline pictures are handed to the current manager while the constructor is being read, so
    // the manager has to be in place before ReadExactly runs.
    SetCurrentResManager(&manager);

    DS_IOF_W w;
    w.WriteString(L"Test_SpriteConstructor");
    w.WriteInt(1);
    w.WriteString(L"DS_BaseSpriteProp");
    w.WriteInt(1);
    // The cast selects the section of that base class alone from a default sprite. The sprite
    // fields are then written by hand in the order of version 1.
    gw::WriteSection(static_cast<const DS_ViewObjCtrl&>(Test_SpriteConstructor()), w);
    w.WriteUInt(2);
    w.WriteUInt(50);
    w.WriteUInt(16);
    w.WriteUInt(0);
    const unsigned long blend = 0;
    w.WriteULong(blend);
    w.WriteInt(0xFFFFFF);
    for (float f : {0.0f, 0.0f, 1.0f, 1.0f, 1.0f}) w.WriteFloat(f);
    const std::vector<uint32_t> colours = {0xFF0000, 0x00FF00, 0x0000FF};
    // The number of frames comes first, then one record for each with its path, size and bytes.
    // The frames are 8 and 16 pixels wide, so the width expected of the finished set, 16, cannot
    // come from the first frame.
    w.WriteInt(2);
    for (int i = 0; i < 2; ++i) {
        const auto bytes = gwtest::SolidBmp(8 + 8 * i, 8, colours[i]);
        ResourceRecord frame;
        frame.path = i == 0 ? L"C:\\pictures\\butterfly.gif" : L"C:\\pictures\\butterfly2.gif";
        frame.size = static_cast<int32_t>(bytes.size());
        frame.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
        w.WriteRecord(frame);
    }
    {
        const auto bytes = gwtest::SolidBmp(4, 4, colours[2]);
        ResourceRecord overlay;
        overlay.path = L"C:\\pictures\\glow.bmp";
        overlay.size = static_cast<int32_t>(bytes.size());
        overlay.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
        w.WriteRecord(overlay);
    }
    w.WriteUInt(1);
    w.WriteFloat(0);
    w.WriteUInt(1);
    w.WriteFloat(0);
    w.WriteByte(0);
    // One delay for each frame, stored at the very end of the section, far from the frames they
    // belong to.
    w.WriteInt(2);
    w.WriteFloat(0.1f);
    w.WriteFloat(0.2f);

    std::unique_ptr<DS_ABObj_Constructor> read;
    const bool ok = gwtest::ReadExactly(w.TakeBytes(), [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, read);
    // The previous manager goes back before anything is asserted. An ASSERT that returned earlier
    // would leave the process-wide pointer aimed at a local manager that no longer exists.
    SetCurrentResManager(previous);
    ASSERT_TRUE(ok);
    auto& s = dynamic_cast<Test_SpriteConstructor&>(*read);
    EXPECT_EQ(s.Picture().Path(), L"C:\\pictures\\butterfly.gif");
    // Both frames are kept under the one key of the picture link, which takes the path of the
    // first frame. The overlay has a key of its own, so the two sets cannot replace each other.
    const TextureSet& frames = manager.TextureSetFor(s.Picture().Key());
    ASSERT_EQ(frames.frames.size(), 2u);
    EXPECT_EQ(frames.delays, (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(frames.width, 16u);
    EXPECT_EQ(s.OverlayPicture().Path(), L"C:\\pictures\\glow.bmp");
    EXPECT_EQ(manager.TextureSetFor(s.OverlayPicture().Key()).frames.size(), 1u);
    EXPECT_NE(s.Picture().Key(), s.OverlayPicture().Key());
}

TEST(BaseSpriteProp, StripFramesAndColourModulation) {
    Test_SpriteConstructor sprite;
    // The frame after the last is the first again: 3 of 4 leads to 0, and a strip of one frame
    // stays at 0.
    const struct {
        uint32_t frameCount, frame, next;
    } strips[] = {{4, 0, 1}, {4, 3, 0}, {1, 0, 0}};
    for (const auto& c : strips) {
        sprite.SetStrip(c.frameCount, 2.0f, true);
        EXPECT_EQ(sprite.NextStripFrame(c.frame), c.next) << c.frameCount << " " << c.frame;
        EXPECT_FLOAT_EQ(sprite.GetPictureInfo().uStep, 1.0f / c.frameCount);
    }
    sprite.SetStrip(0, 0.0f, false);  // no frames stored: no division by zero
    EXPECT_EQ(sprite.NextStripFrame(5), 0u);
    EXPECT_FLOAT_EQ(sprite.GetPictureInfo().uStep, 1.0f);

    // The timeline's visibility scales alpha and leaves the colour channels alone. The interval
    // inserted below fades out from 8 to 10, so at 9 the visibility is 0.5 and 0x80 becomes 0x40.
    // At 0 the sprite is fully visible, and at 20 it is gone. Mode 0 ignores the interval.
    const struct {
        int mode;
        float cursor;
        D3DCOLOR in, out;
    } colours[] = {
        {0, 0, 0x80FF0000u, 0x80FF0000u},
        {2, 9.0f, 0x80FF0000u, 0x40FF0000u},  // visibility 0.5
        {2, 0.0f, 0xFF123456u, 0xFF123456u},
        {2, 20.0f, 0xFF123456u, 0x00123456u},
    };
    for (const auto& c : colours) {
        Test_SpriteConstructor s;
        s.Timeline().ModeParam().Set(c.mode);
        s.Timeline().IntervalsParam().Insert({-1, 10, -0.5f, 8});
        s.Timeline().SetCursorTime(c.cursor);
        EXPECT_EQ(s.ModulateColour(c.in), c.out) << std::hex << c.in;
    }
    EXPECT_EQ(sprite.DrawnCount(), 1u);
}

// Scenarios of one particle against the edge controls of a 0..100 × 0..100 area.
TEST(BoundControl, EdgeBehaviourScenarios) {
    // What one call of Apply must return and leave in the particle. A side of -1 means that no
    // edge control holds the particle, and other values name the side that has taken it.
    struct Step {
        float x, y;          // position before the step (NAN: keep)
        bool handled;
        int32_t side;
        float alpha;
        bool wrapped, frozen;
    };
    struct Scenario {
        const char* name;
        int mode;
        unsigned int fadeOut, fadeIn;
        DS_BoundControl::Side side;
        EdgeParticle particle;
        std::vector<Step> steps;
    };
    const float keep = NAN;
    // A control advances by one phase in each step: it takes the particle, fades it out, pauses,
    // moves it and fades it in. A fade of 100 ms at 0.05 s a step therefore goes from 1 to 0.5 to
    // 0. The particle at x = 98 reaches 5 units further, to 103, and so touches the right side at
    // 100. In the last scenario the bottom control must leave a particle alone that the top has
    // taken.
    const Scenario scenarios[] = {
        {"wrap at once through the top", 0, 0, 0, DS_BoundControl::kTop, EdgeParticle{50, -10, 5, 5},
         {{keep, keep, true, 0, 1.0f, false, false},    // crossing: take the side
          {keep, keep, true, 0, 0.0f, false, false},    // faded out at once
          {keep, keep, true, -1, 0.0f, false, true},    // pause starts
          {keep, keep, true, 0, 0.0f, true, true},      // moved below the bottom
          {keep, keep, true, -1, 1.0f, false, false}}}, // pause over, faded in at once
        {"inside: nothing", 0, 0, 0, DS_BoundControl::kTop, EdgeParticle{50, 50, 5, 5},
         {{keep, keep, false, -1, 1.0f, false, false}}},
        {"fade out over 100 ms", 0, 100, 0, DS_BoundControl::kLeft, EdgeParticle{-10, 50, 5, 5},
         {{keep, keep, true, 2, 1.0f, false, false},
          {keep, keep, true, 2, 0.5f, false, false},
          {keep, keep, true, 2, 0.0f, false, false},
          {keep, keep, true, -1, 0.0f, false, true}}},
        {"bounce inside at the right", 1, 0, 0, DS_BoundControl::kRight, EdgeParticle{98, 50, 5, 5},
         {{keep, keep, true, 3, 1.0f, false, false},
          {keep, keep, true, -1, 1.0f, false, false}}},  // clamped inside, no longer touching
        {"other sides do not handle a taken particle", 0, 0, 0, DS_BoundControl::kBottom,
         EdgeParticle{50, 50, 5, 5, 1, 1, 1, DS_BoundControl::kTop},
         {{keep, keep, false, 0, 1.0f, false, false}}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        DS_BoundControl control;
        control.Bind(s.side);
        control.EdgeModeParam().Set(s.mode);
        control.FadeOutParam().Set(s.fadeOut);
        control.FadeInParam().Set(s.fadeIn);
        // Apply changes the particle, and the changes carry over from step to step. The steps of a
        // scenario therefore form one sequence and cannot be reordered or run alone.
        EdgeParticle p = s.particle;
        EdgeContext area{0, 100, 0, 100, 0.0f, 0.05f};
        int n = 0;
        for (const Step& step : s.steps) {
            SCOPED_TRACE(n++);
            // Time moves before the control is applied, so the first call already sees 0.05 s.
            area.simulationTime += area.simulationStep;
            EXPECT_EQ(control.Apply(p, area), step.handled);
            EXPECT_EQ(p.edgeSide, step.side);
            EXPECT_NEAR(p.alpha, step.alpha, 1e-5f);
            EXPECT_EQ(p.wrapped, step.wrapped);
            EXPECT_EQ(p.frozen, step.frozen);
        }
    }
}

TEST(BoundControl, WrapPlacesJustOutsideTheOppositeSide) {
    // The particles start with alpha 0, so there is nothing left to fade and a single call
    // performs the move. They land one unit short of wholly outside: with a half height of 6,
    // leaving through the top puts y at 100 + 6 - 1 = 105, and leaving through the bottom at 0 - 6
    // + 1 = -5. The left and right sides use the half width of 4 in the same way.
    const struct {
        DS_BoundControl::Side side;
        EdgeParticle particle;
        bool checkX;
        float expected;
    } cases[] = {
        {DS_BoundControl::kTop, EdgeParticle{50, -10, 4, 6, 1, 1, 0}, false, 100 + 6 - 1},
        {DS_BoundControl::kBottom, EdgeParticle{50, 110, 4, 6, 1, 1, 0}, false, 0 - 6 + 1},
        {DS_BoundControl::kLeft, EdgeParticle{-10, 50, 4, 6, 1, 1, 0}, true, 100 + 4 - 1},
        {DS_BoundControl::kRight, EdgeParticle{110, 50, 4, 6, 1, 1, 0}, true, 0 - 4 + 1},
    };
    for (const auto& c : cases) {
        DS_BoundControl control;
        control.Bind(c.side);
        EdgeParticle p = c.particle;
        const EdgeContext area{0, 100, 0, 100, 1.0f, 0.05f};
        ASSERT_TRUE(control.Apply(p, area));
        EXPECT_TRUE(p.wrapped);
        EXPECT_FLOAT_EQ(c.checkX ? p.x : p.y, c.expected) << c.side;
        // The coordinate along the edge may change during the wrap, so only its range is checked.
        const float along = c.checkX ? p.y : p.x;
        EXPECT_GE(along, 0.0f);
        EXPECT_LE(along, 100.0f);
    }
}

TEST(BoundControl, BounceOutsideWaitsItsPause) {
    std::srand(11);
    DS_BoundControl control;
    control.Bind(DS_BoundControl::kBottom);
    control.EdgeModeParam().Set(2);
    // With equal limits the random pause can only be 200 ms, which makes the end of the wait
    // predictable: 1.0 + 0.2 = 1.2.
    control.MinPauseParam().Set(200);
    control.MaxPauseParam().Set(200);
    EdgeParticle p{50, 110, 5, 5};
    EdgeContext area{0, 100, 0, 100, 1.0f, 0.05f};
    ASSERT_TRUE(control.Apply(p, area));
    EXPECT_EQ(p.ky, -1.0f);
    EXPECT_TRUE(p.frozen);
    EXPECT_NEAR(p.waitUntil, 1.2f, 1e-5f);
    // The limit of 100 keeps a particle that is never released from hanging the test. Either 4 or
    // 5 steps are accepted, because repeated addition of 0.05 in floats may land just below or
    // just above 1.2.
    int frames = 0;
    while (p.frozen && frames < 100) {
        area.simulationTime += area.simulationStep;
        control.Apply(p, area);
        ++frames;
    }
    // 0.2 s of 0.05 s steps; the pause ends on the first step past it.
    EXPECT_GE(frames, 4);
    EXPECT_LE(frames, 5);
    // Held just short of wholly beyond the side, the particle is free again.
    EXPECT_FLOAT_EQ(p.y, 104.0f);
    EXPECT_EQ(p.edgeSide, -1);
}

TEST(BoundControl, ReadsTheStoredLayout) {
    // Written field by field, each field with a value of its own.
    DS_IOF_W w;
    w.WriteString(L"DS_BoundControl");
    w.WriteInt(1);
    w.WriteULong(2);     // edge mode
    w.WriteUInt(300);    // fade-out time
    w.WriteUInt(400);    // fade-in time
    w.WriteUInt(10);     // minimum pause
    w.WriteUInt(2000);   // maximum pause
    auto control = gwtest::ReadFromBytes<DS_BoundControl>(w.TakeBytes());
    EXPECT_EQ(control.EdgeModeParam().Value(), 2);
    EXPECT_EQ(control.FadeOutParam().Value(), 300u);
    EXPECT_EQ(control.FadeInParam().Value(), 400u);
    EXPECT_EQ(control.MinPauseParam().Value(), 10u);
    EXPECT_EQ(control.MaxPauseParam().Value(), 2000u);
}

TEST(BoundControl, RoundTrip) {
    DS_BoundControl control;
    control.EdgeModeParam().Set(2);
    control.FadeOutParam().Set(300);
    control.FadeInParam().Set(400);
    control.MinPauseParam().Set(10);
    control.MaxPauseParam().Set(2000);
    EXPECT_TRUE(gwtest::RoundTrips(control));
    // The exact size guards the layout against added or widened fields: a 4-byte length, 15 name
    // characters of 2 bytes, a 4-byte version and five 4-byte values, 58 bytes in all.
    EXPECT_EQ(gwtest::WriteBytes(control).size(), 4u + 2 * 15 + 4 + 5 * 4);
}

// The whole chain on a device: a constructor read from its stored form, turned into a render
// object, advanced and drawn through the scene view.
TEST(Constructors, ReadInstantiateAdvanceAndDrawOnADevice) {
    gwtest::TestDevice dev(256, 192);
    ASSERT_TRUE(dev.ok());
    IDirect3DDevice9* d = dev.device();
    ScopedLayerMetrics metrics(2000, 1200);
    DS_SceneView& view = DS_SceneView::Process();
    // Fitting 2000 by 1200 into 256 by 192 scales by 0.128. The picture is then 153.6 high and
    // centred, with 19.2 left above and below, so x = 500 lands on 64 and y = 300 on 38.4 + 19.2 =
    // 57.6.
    view.PlacePicture(d, 2000, 1200, 256, 192, kFit, false);
    view.SetCamera(1.0f, 0.0f, 0.0f);

    // Both cases store the same interval from 5 to 10 s and are looked at after 1 s. Mode 0 shows
    // the object regardless, while in mode 2 the interval has not begun yet.
    const struct {
        const char* name;
        int mode;
        bool drawn;
    } cases[] = {{"always visible", 0, true}, {"interval not reached", 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Test_AreaConstructor stored;
        stored.colour = 0xFF0000FFu;
        stored.SetFractions({0.25f, 0.75f, 0.25f, 0.75f});
        stored.Timeline().ModeParam().Set(c.mode);
        stored.Timeline().IntervalsParam().Insert({5, 10, 6, 9});
        std::unique_ptr<DS_ABObj_Constructor> constructor;
        ASSERT_TRUE(gwtest::ReadExactly(gwtest::WriteBytes(stored),
                                        [](DS_IOF_Virtual& s) { return ReadConstructor(s); }, constructor));
        auto object = constructor->CreateRenderObject();
        constructor.reset();  // the slide drops its constructors after instantiation
        object->Constructor().ResetTimeline();
        object->Advance(1.0f);

        // White background under a blue area: in the hidden case the probes must all find white.
        d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0);
        ASSERT_EQ(d->BeginScene(), S_OK);
        // Depth test, lighting and culling are switched off so that none of them can hide or tint
        // the area. The test is about its place and colour.
        d->SetRenderState(D3DRS_ZENABLE, FALSE);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        Test_Renderer renderer(d);
        if (object->Visible()) object->Draw(renderer);
        d->EndScene();
        const auto pixels = dev.ReadBackBuffer();
        dev.SaveBackBuffer(gwtest::ArtefactPath(c.drawn ? L"constructor_drawn.png" : L"constructor_hidden.png"));
        // Picture 500..1500 × 300..900 lands on 64..192 × 57.6..134.4 of the 256 × 192 surface.
        const uint32_t inside = c.drawn ? 0xFF0000FFu : 0xFFFFFFFFu;
        // The probes sit two or three pixels on either side of the expected edges, plus one in the
        // centre. A shift or a wrong scale of a few pixels is thus caught, while the fractional
        // edges at 57.6 and 134.4 leave room for rasterisation.
        const struct {
            UINT x, y;
            uint32_t colour;
        } probes[] = {{128, 96, inside}, {66, 60, inside}, {189, 132, inside}, {61, 96, 0xFFFFFFFFu},
                      {195, 96, 0xFFFFFFFFu}, {128, 55, 0xFFFFFFFFu}, {128, 137, 0xFFFFFFFFu}};
        for (const auto& p : probes) {
            EXPECT_TRUE(gwtest::ColorNear(dev.Pixel(pixels, p.x, p.y), p.colour))
                << "(" << p.x << ", " << p.y << "): " << std::hex << dev.Pixel(pixels, p.x, p.y);
        }
    }
}

}  // namespace
