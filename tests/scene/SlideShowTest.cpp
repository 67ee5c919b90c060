/*
 * Checks that slides and slide shows survive writing and reading, that slides follow each other
 * with the right timing, and that the result looks right on a device. The timing tests call
 * InstantiateObjects once and then AdvanceFrame with chosen times, reading back the slide index,
 * start time and overlay alpha, while a shared tone log records sounds being switched. The fixture
 * writes a three-slide document to memory and its tests load it, draw frames and probe pixels.
 * Current device and current resource manager are global, so the fixture sets them before building
 * the document and clears them after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "document/StreamWriter.h"
#include "layers/Light2D.h"
#include "platform/CurrentDevice.h"
#include "scene/SceneView.h"
#include "scene/SlideShow.h"
#include "scene/SlideShowDocument.h"
#include "tests/scene/SlideShowTestObjects.h"
#include "tests/support/RoundTrip.h"
#include "tests/support/TestDevice.h"

namespace {

using layertest::BandedPng;
using layertest::EmbedPicture;
using layertest::Test_MirrorConstructor;
using layertest::Test_RectConstructor;
using slidetest::Test_ToneConstructor;
using slidetest::ToneLog;

// Builds a slide with a light layer and one tone. The tone carries the slide's name, so an entry
// in the tone log tells which slide was switched. The times are passed as fade-in, display,
// fade-out, whereas the stream stores fade-out before display.
SharedHandle<DS_SlideContainer> MakeSlide(uint32_t fadeIn, uint32_t display, uint32_t fadeOut, const std::wstring& name) {
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->FadeIn().Store(fadeIn);
    slide->Display().Store(display);
    slide->FadeOut().Store(fadeOut);
    slide->Name().Store(name);
    slide->SetLayer(std::make_shared<DS_2D_Light>());
    auto tone = std::make_unique<Test_ToneConstructor>();
    tone->SetName(name);
    slide->SoundConstructors().push_back(std::move(tone));
    return slide;
}

// The slide fields of a hand-written section of the given version: fade-in 2, fade-out 3,
// display 4, value A 5, name "Slide 1", value B 6 (from version 3), a version-1 layer, one
// rectangle constructor and (from version 2) one tone constructor.
std::vector<uint8_t> SlideBytes(int32_t version) {
    DS_IOF_W w;
    WriteClassHeader(w, L"DS_SlideContainer", version);
    w.WriteUInt(2);
    w.WriteUInt(3);
    w.WriteUInt(4);
    w.WriteULong(5);
    w.WriteString(L"Slide 1");
    if (version >= 3) w.WriteUInt(6);
    WriteClassHeader(w, L"DS_2D_Light", 1);
    // Each list is preceded by its count: one visual constructor here and, from version 2, one
    // sound constructor below.
    w.WriteInt(1);
    Test_RectConstructor(0xFF00FF00, 1, 2, 3, 4).Write(w);
    if (version >= 2) {
        w.WriteInt(1);
        Test_ToneConstructor().Write(w);
    }
    return w.TakeBytes();
}

TEST(SlideStream, VersionsOneToThree) {
    struct Case {
        int32_t version;
        uint32_t valueB;
        size_t sounds;
    };
    // Version 1 stores neither value B nor sounds, so the reader must supply 10 and an empty list.
    // Version 2 adds the tone, and version 3 also stores value B, which is read as 6.
    const Case cases[] = {{1, 10, 0}, {2, 10, 1}, {3, 6, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        std::unique_ptr<DS_SlideContainer> slide;
        ASSERT_TRUE(gwtest::ReadExactly(SlideBytes(c.version), [](DS_IOF_Virtual& s) { return ReadSlide(s); }, slide));
        EXPECT_EQ(slide->FadeInSeconds(), 2u);
        EXPECT_EQ(slide->FadeOutSeconds(), 3u);
        EXPECT_EQ(slide->DisplaySeconds(), 4u);
        EXPECT_EQ(slide->ValueA().Value(), 5u);
        EXPECT_EQ(slide->Name().Value(), L"Slide 1");
        EXPECT_EQ(slide->ValueB().Value(), c.valueB);
        ASSERT_TRUE(slide->Layer());
        ASSERT_EQ(slide->VisualConstructors().size(), 1u);
        // The list holds base pointers; the cast proves that the reader created the concrete class
        // named in the stream.
        EXPECT_NE(dynamic_cast<Test_RectConstructor*>(slide->VisualConstructors()[0].get()), nullptr);
        EXPECT_EQ(slide->SoundConstructors().size(), c.sounds);
        // A slide read from an old version must also survive being written again and read back.
        EXPECT_TRUE(gwtest::RoundTrips(*slide, [](DS_IOF_Virtual& s) { return ReadSlide(s); }));
    }
}

TEST(SlideStream, ShowRoundTripsAndRejectsWhatCannotPlay) {
    DS_SlideShow_Light show;
    show.Slides().push_back(MakeSlide(1, 2, 1, L"first"));
    show.Slides().push_back(MakeSlide(0, 5, 0, L"second"));
    show.AudioFiles().push_back(std::make_shared<DS_AudioFile>(L"music.wav", NamedBlob{}));
    const auto readShow = [](DS_IOF_Virtual& s) { return gw::ReadFixedSection<DS_SlideShow_Light>(s); };
    EXPECT_TRUE(gwtest::RoundTrips(show, readShow));
    std::unique_ptr<DS_SlideShow_Light> read;
    ASSERT_TRUE(gwtest::ReadExactly(gwtest::WriteBytes(show), readShow, read));
    const DS_SlideShow_Light& copy = *read;
    ASSERT_EQ(copy.Slides().size(), 2u);
    EXPECT_EQ(copy.Slides()[1]->Name().Value(), L"second");
    EXPECT_EQ(copy.AudioFiles()[0]->Name(), L"music.wav");

    // A show without slides has nothing to play.
    DS_IOF_W empty;
    WriteClassHeader(empty, L"DS_SlideShow_Light", 1);
    // The two zeros are the counts of slides and audio files, so the section is complete and only
    // its lack of slides can make the reader refuse it.
    empty.WriteInt(0);
    empty.WriteInt(0);
    const auto bytes = empty.TakeBytes();
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    DS_SlideShow_Light none;
    // The reader throws a plain HRESULT value, so that is the type callers have to catch.
    EXPECT_THROW(gw::ReadSection(none, stream), HRESULT);

    // Objects only written after instantiation are still written (the render objects copy
    // their constructors; the slide keeps its own).
    show.InstantiateObjects();
    // The copy was never instantiated, so equal bytes show that instantiating neither uses up nor
    // alters the constructors the show stores.
    EXPECT_EQ(gwtest::WriteBytes(show), gwtest::WriteBytes(copy));
}

// The factor is darkness: 1 is black and 0 is full brightness. It falls during fade-in, stays 0 on
// display and rises during fade-out.
TEST(SlideShowTiming, FadeFactor) {
    struct Case {
        float elapsed;
        uint32_t f, d, o;
        float m;
    };
    // With times 1, 10, 1 an elapsed 0.25 gives 1 - 0.25 = 0.75, and 11.5 gives (11.5 - 11) / 1 =
    // 0.5. With 2, 0, 4 an elapsed 3 is 1 second into a 4-second fade-out, hence 0.25. Times
    // outside the slide are black, and a slide with all times zero is bright at 0, where a plain
    // division would be 0 / 0.
    const Case cases[] = {
        {0.0f, 1, 10, 1, 1.0f},  {0.25f, 1, 10, 1, 0.75f}, {1.0f, 1, 10, 1, 0.0f}, {11.0f, 1, 10, 1, 0.0f},
        {11.5f, 1, 10, 1, 0.5f}, {12.0f, 1, 10, 1, 1.0f},  {0.0f, 0, 0, 0, 0.0f},  {1.0f, 2, 0, 4, 0.5f},
        {3.0f, 2, 0, 4, 0.25f},  {-1.0f, 1, 10, 1, 1.0f},  {13.0f, 1, 10, 1, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_FLOAT_EQ(DS_SlideShow_Light::FadeFactor(c.elapsed, c.f, c.d, c.o), c.m);
    }
}

// Advancing without a device: the order of slides, their start times, the overlay alpha and
// the sounds' switching.
TEST(SlideShowTiming, SlidesFollowInOrderWithCrossFades) {
    DS_SlideShow_Light show;
    for (const wchar_t* name : {L"0", L"1", L"2"}) show.Slides().push_back(MakeSlide(1, 10, 1, name));
    show.InstantiateObjects();
    // The log is shared between tests, so entries left by earlier ones must go before the first
    // frame.
    ToneLog().clear();

    struct Step {
        float t;
        size_t slide;
        float start;
        uint32_t alpha;
    };
    // A slide lasts 1 + 10 + 1 = 12 seconds. At 110.5 the elapsed 11.5 gives darkness 0.5, and 0.5
    // × 255 is cut to 127. At 111.0 the elapsed time equals the total, so slide 0 stays, fully
    // black. The next slide starts at the frame that first passes the end, 111.25, and not at
    // 111.0, so a late frame never skips part of its fade-in. On coming round again slide 0 starts
    // black at 136.0, without the first frame's head start.
    const Step steps[] = {
        {100.0f, 0, 99.0f, 0},    // first frame: full brightness, started one fade-in ago
        {109.0f, 0, 99.0f, 0},    {110.5f, 0, 99.0f, 127}, {111.0f, 0, 99.0f, 255},
        {111.25f, 1, 111.25f, 255}, {111.75f, 1, 111.25f, 127}, {112.25f, 1, 111.25f, 0},
        {123.5f, 2, 123.5f, 255}, {136.0f, 0, 136.0f, 255}, {148.5f, 1, 148.5f, 255},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.t);
        show.AdvanceFrame(step.t);
        EXPECT_EQ(show.CurrentSlideIndex(), step.slide);
        EXPECT_FLOAT_EQ(show.SlideStartTime(), step.start);
        EXPECT_EQ(show.FadeAlpha(), step.alpha);
    }
    // The slide left is switched off before the next one is switched on.
    const std::vector<std::pair<std::wstring, bool>> expected{
        {L"0", true}, {L"0", false}, {L"1", true}, {L"1", false}, {L"2", true},
        {L"2", false}, {L"0", true}, {L"0", false}, {L"1", true}};
    EXPECT_EQ(ToneLog(), expected);
}

TEST(SlideShowTiming, OneSlideNeverSwitchesNorDarkens) {
    DS_SlideShow_Light show;
    show.Slides().push_back(MakeSlide(1, 1, 1, L"only"));
    show.InstantiateObjects();
    // The slide lasts 3 seconds and starts at -1, so by 2.5 the elapsed time of 3.5 is already
    // past its end. With nothing to switch to, it must stay bright instead of fading out.
    for (float t : {0.0f, 2.5f, 3.0f, 50.0f, 1000.0f}) {
        show.AdvanceFrame(t);
        EXPECT_EQ(show.CurrentSlideIndex(), 0u);
        EXPECT_EQ(show.FadeAlpha(), 0u);
    }
}

TEST(SlideShowTiming, ZeroTimesReplaceTheSlideOnTheNextFrame) {
    DS_SlideShow_Light show;
    show.Slides().push_back(MakeSlide(0, 0, 0, L"a"));
    show.Slides().push_back(MakeSlide(0, 0, 0, L"b"));
    show.InstantiateObjects();
    show.AdvanceFrame(5.0f);
    EXPECT_EQ(show.CurrentSlideIndex(), 0u);
    show.AdvanceFrame(5.0f);  // no time passed: elapsed 0 is not past the total
    EXPECT_EQ(show.CurrentSlideIndex(), 0u);
    // Now 0.5 has passed, which is more than the total of 0. With no fade-in, the new slide is
    // bright at once and no black frame appears between the two.
    show.AdvanceFrame(5.5f);
    EXPECT_EQ(show.CurrentSlideIndex(), 1u);
    EXPECT_EQ(show.FadeAlpha(), 0u);
    // Each later frame switches again, and the index wraps from the last slide to the first.
    show.AdvanceFrame(6.0f);
    EXPECT_EQ(show.CurrentSlideIndex(), 0u);
}

// A three-slide document written with the writer, loaded and played on an 800 × 600 device.
class SlideShowOnDevice : public ::testing::Test {
protected:
    // Plain RGB; ExpectColour adds the opaque alpha before comparing.
    static constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

    void SetUp() override {
        ASSERT_TRUE(device_.ok());
        SetCurrentDevice(device_.device());
        // Collects the embedded pictures while the document is being built; the slides refer to
        // them by the returned keys. It is written after the show, so the finished document
        // carries its own pictures.
        auto authoring = std::make_unique<DS_DocResManager>(device_.device());
        SetCurrentResManager(authoring.get());
        const LinkKey border = EmbedPicture(*authoring, L"C:\\show\\border.png", BandedPng(Device(), 8, 8, {0x202020}, true));
        DS_SlideShow_Light show;
        int index = 0;
        for (uint32_t colour : {kRed, kGreen, kBlue}) {
            auto slide = MakeSlide(1, 2, 1, L"Slide " + std::to_wstring(++index));
            const std::wstring path = L"C:\\show\\slide" + std::to_wstring(index) + L".png";
            slide->Layer()->PictureLink().Assign(EmbedPicture(*authoring, path, BandedPng(Device(), 400, 300, {colour}, true)));
            slide->Layer()->Camera().BorderPicture().Assign(border);
            show.Slides().push_back(slide);
        }
        // The first slide reads the scene: a blue square drawn before the mirror ends up on
        // the right-hand side of the screen.
        auto& first = *show.Slides()[0];
        // The square is added after the mirror but drawn before it, so the order of this list
        // matters: the mirror can only pick up what is already in the scene.
        first.VisualConstructors().push_back(std::make_unique<Test_MirrorConstructor>());
        first.VisualConstructors().push_back(std::make_unique<Test_RectConstructor>(0xFF0000FF, 20, 20, 60, 60));
        DS_IOF_W writer;
        // The loader expects this order: the version string, the show, then the resources.
        writer.WriteString(L"QRT v 4.0.0");
        show.Write(writer);
        authoring->Write(writer);
        bytes_ = writer.TakeBytes();
        // The manager is destroyed when this function returns, so it must stop being the current
        // one first.
        SetCurrentResManager(nullptr);
    }
    void TearDown() override {
        // LoadSceneDocument makes the document's own manager current, so both globals are cleared
        // here for the next test.
        SetCurrentResManager(nullptr);
        SetCurrentDevice(nullptr);
    }

    IDirect3DDevice9* Device() const { return device_.device(); }

    // Advances the show before opening the scene, since the time decides which slide and overlay
    // DrawFrame uses. The optional picture is saved from the same frame that is returned for
    // probing.
    std::vector<uint32_t> Frame(DS_SlideShow_Light& show, float t, const std::wstring& picture = L"") {
        show.AdvanceFrame(t);
        EXPECT_TRUE(SUCCEEDED(Device()->BeginScene()));
        show.DrawFrame(false);
        Device()->EndScene();
        if (!picture.empty()) device_.SaveBackBuffer(gwtest::ArtefactPath(picture));
        return device_.ReadBackBuffer();
    }

    void ExpectColour(const std::vector<uint32_t>& pixels, UINT x, UINT y, uint32_t rgb, const char* what) {
        const uint32_t seen = device_.Pixel(pixels, x, y);
        // The tolerance of 6 per channel is there for rounding in blending and scaling.
        EXPECT_TRUE(gwtest::ColorNear(seen, 0xFF000000u | rgb, 6))
            << what << " at (" << x << ", " << y << "): expected " << std::hex << rgb << ", saw " << seen;
    }

    gwtest::TestDevice device_{800, 600};
    std::vector<uint8_t> bytes_;
};

TEST_F(SlideShowOnDevice, PlaysWithCrossFadesThroughBlack) {
    SceneDocument document = LoadSceneDocument(bytes_.data(), bytes_.size());
    ASSERT_TRUE(document.root);
    // Loading also installs the document's resource manager as the current one.
    EXPECT_EQ(CurrentResManager(), document.resources.get());
    DS_SlideShow_Light& show = *document.root;
    ASSERT_EQ(show.Slides().size(), 3u);
    show.InstantiateObjects();
    // The 400 × 300 pictures fit 800 × 600 exactly at scale 2, so no border shows and a probe near
    // a corner sees the picture as well.
    show.SetPicturePosition(kFit);

    struct Moment {
        float t;
        uint32_t centre;  // colour at the screen's centre
        const char* what;
        const wchar_t* picture;
    };
    // Fade-in 1, display 2, fade-out 1: slide 1 shows from t = 8 (started at 7) and ends after
    // t = 11; every later slide starts on the first frame past its predecessor's end.
    const Moment moments[] = {
        {8.0f, kRed, "slide 1 at full brightness", L"show_1_display.png"},
        {9.5f, kRed, "slide 1 on display", nullptr},
        {10.5f, 0x800000, "slide 1 half faded out", L"show_1_half_faded.png"},
        {11.0f, 0x000000, "end of slide 1", L"show_boundary_black.png"},
        {11.25f, 0x000000, "start of slide 2", nullptr},
        {11.75f, 0x008000, "slide 2 half faded in", L"show_2_half_faded_in.png"},
        {12.5f, kGreen, "slide 2 on display", L"show_2_display.png"},
        {15.5f, 0x000000, "start of slide 3", nullptr},
        {16.5f, kBlue, "slide 3 on display", L"show_3_display.png"},
        {20.0f, 0x000000, "start of slide 1 again", nullptr},
        {21.0f, kRed, "slide 1 again after slide 3", nullptr},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        const auto pixels = Frame(show, m.t, m.picture ? m.picture : L"");
        ExpectColour(pixels, 400, 300, m.centre, m.what);
        // A second probe near the bottom-left corner checks that the fade covers the whole screen,
        // not just the middle.
        ExpectColour(pixels, 10, 590, m.centre, m.what);
    }
    // The first slide's square was drawn before the mirror: it sits on the right now.
    const auto pixels = Frame(show, 21.25f, L"show_1_mirrored_square.png");
    // The point (40, 40) of the picture lies inside the square and is drawn at (80, 80). Mirrored
    // across 800 pixels it appears at x = 800 - 80 = 720, and its old place shows the red picture
    // again.
    ExpectColour(pixels, 720, 80, kBlue, "square handed over through the scene texture");
    ExpectColour(pixels, 80, 80, kRed, "picture where the square was drawn off-screen");
}

TEST_F(SlideShowOnDevice, DeviceResetInTheMiddleOfASlideContinuesTheShow) {
    SceneDocument document = LoadSceneDocument(bytes_.data(), bytes_.size());
    DS_SlideShow_Light& show = *document.root;
    show.InstantiateObjects();
    show.SetPicturePosition(kFit);
    // The first frame starts the slide at 7, so 9.0 and 9.5 both fall within its display time.
    Frame(show, 8.0f);
    const auto before = Frame(show, 9.0f);
    ExpectColour(before, 720, 80, kBlue, "square before the reset");

    // Direct3D 9 refuses Reset while any default-pool resource is still alive, so the show has to
    // let go of them first and create them again afterwards.
    show.ReleaseDeviceResources();
    // Reset takes a non-const pointer and may write to the structure, so it gets a copy.
    D3DPRESENT_PARAMETERS params = device_.params();
    ASSERT_EQ(Device()->Reset(&params), D3D_OK) << "a default-pool object outlived ReleaseDeviceResources";
    show.RestoreDeviceResources();

    const auto after = Frame(show, 9.5f, L"show_after_reset.png");
    ExpectColour(after, 400, 300, kRed, "picture after the reset");
    ExpectColour(after, 720, 80, kBlue, "square handed over after the reset");
    EXPECT_EQ(show.CurrentSlideIndex(), 0u);
    // The show goes on to the next slide as before.
    ExpectColour(Frame(show, 12.5f), 400, 300, 0x000000, "switch to the next slide after the reset");
    ExpectColour(Frame(show, 13.5f), 400, 300, kGreen, "next slide after the reset");
}

TEST_F(SlideShowOnDevice, DocumentWithoutSlidesIsRejected) {
    DS_IOF_W writer;
    writer.WriteString(L"QRT v 4.0.0");
    WriteClassHeader(writer, L"DS_SlideShow_Light", 1);
    writer.WriteInt(0);
    writer.WriteInt(0);
    // Adds an empty resource section, so the document is complete apart from having no slides.
    DS_DocResManager(Device()).Write(writer);
    const auto bytes = writer.TakeBytes();
    DS_DocResManager keep(Device());
    SetCurrentResManager(&keep);
    EXPECT_THROW(LoadSceneDocument(bytes.data(), bytes.size()), HRESULT);
    // A failed load must leave the previously current manager in place, not one that belongs to
    // the rejected document.
    EXPECT_EQ(CurrentResManager(), &keep);
}

}  // namespace
