// Glowing arcs, explosions, static text and static pictures drawn by a real layer on a real
// device: the glow brightens the picture around the arc and nowhere else, an explosion grows
// while it fades in and is gone after its interval, a text shows the stored string where a GDI
// rendering of the same text has its ink, and everything (off-screen targets included) draws the
// same after a device reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "particles/ExplosionConstructor.h"
#include "particles/FXObjects.h"
#include "particles/GlowEffectCtrl.h"
#include "particles/StaticObjects.h"
#include "particles/StaticTextConstructor.h"
#include "platform/RenderTargetPair.h"
#include "tests/effects/EffectDevice.h"

namespace {

using effecttest::EffectOnDevice;

// Opaque, and its largest channel is blue at 0x28 (40). The brightness limits below build on that
// number, so changing this colour means changing the 0x28 in litWidth and in the InkOf call too.
constexpr uint32_t kDark = 0xFF202028u;

// Each test starts with the plain dark picture as the layer's backdrop, so a pixel that differs
// from kDark was drawn by the objects under test.
class StaticsOnDevice : public EffectOnDevice {
protected:
    void SetUp() override {
        EffectOnDevice::SetUp();
        layer_ = MakeLayer(Embed(L"C:\\pictures\\dark.png", kWidth, kHeight, [](UINT, UINT) { return kDark; }));
        // A fixed seed makes the numbers drawn from std::rand repeat from run to run, so the
        // sampled pixels stay comparable.
        std::srand(11);
    }

    // Hands the sole ownership over to a shared handle, the form in which DrawFrame and the object
    // lists take their objects.
    static SharedHandle<DS_ABObj> Own(std::unique_ptr<DS_ABObj> object) { return SharedHandle<DS_ABObj>(std::move(object)); }

    // Advances the object once and then draws it alone, so nothing else can add light to the
    // picture.
    std::vector<uint32_t> Frame(const SharedHandle<DS_ABObj>& object, float t, const std::wstring& picture) {
        object->Advance(t);
        return DrawFrame({object}, picture);
    }

    // Brightness (the largest channel) at a pixel.
    int Light(const std::vector<uint32_t>& pixels, UINT x, UINT y) const {
        // Taking the largest channel lets a coloured glow count as much as a white one: pure blue
        // gives 255 just as white does.
        const uint32_t c = device_.Pixel(pixels, x, y);
        return std::max({gwtest::Red(c), gwtest::Green(c), gwtest::Blue(c)});
    }

    // A straight arc (no jitter) of 8 segments across the middle of the picture.
    static DS_DischargeFXConstructor StraightArc(unsigned int strength) {
        DS_DischargeFXConstructor arc;
        // The line is 400 pixels long, so each of the 8 segments covers 50.
        arc.Count().Set(8);
        // Without jitter the path stays on row 300, which is what lets the tests sample fixed
        // pixels above, below and beyond it.
        arc.Jitter().Set(0);
        arc.FlickerTime().Set(100);
        arc.Start().Set(D3DXVECTOR3(200.0f, 300.0f, 0.0f));
        arc.End().Set(D3DXVECTOR3(600.0f, 300.0f, 0.0f));
        arc.GlowStrength().Set(strength);
        return arc;
    }
};

TEST_F(StaticsOnDevice, AGlowBrightensThePixelsAroundTheArcAndNowhereElse) {
    // The two arcs differ in their glow strength alone, so a difference between the two pictures
    // is the glow's.
    const DS_DischargeFXConstructor glowing = StraightArc(200);
    const DS_DischargeFXConstructor plain = StraightArc(0);
    auto glowObject = Own(glowing.CreateRenderObject());
    auto plainObject = Own(plain.CreateRenderObject());
    // The cast is checked first because the next line uses a static_cast; a failed ASSERT leaves
    // the test before that cast is reached.
    ASSERT_TRUE(dynamic_cast<DS_GlowingObj*>(glowObject.get()));
    auto* target = static_cast<DS_GlowingObj&>(*glowObject).GlowTarget();
    ASSERT_TRUE(target && target->Current());
    EXPECT_EQ(target->Width(), 512u);
    EXPECT_EQ(target->Height(), 512u);

    const std::vector<uint32_t> with = Frame(glowObject, 0.05f, L"statics_arc_glow.png");
    const std::vector<uint32_t> without = Frame(plainObject, 0.05f, L"statics_arc_plain.png");
    // Near the arc: above and below the bolt's own sprite, along its whole length.
    for (UINT x : {260u, 400u, 540u}) {
        // Rows 276 and 324, 24 pixels to either side of the arc's row.
        for (UINT y : {300u - 24u, 300u + 24u}) {
            // Comparing with the same pixel of the plain arc cancels any light the bolt itself
            // casts there. The 12 levels keep rounding from passing as a glow.
            EXPECT_GT(Light(with, x, y), Light(without, x, y) + 12) << "at " << x << ", " << y;
        }
        // Compares the mean of three rows on the bolt with the glow at row 276, so one darker row
        // inside the bolt's picture does not decide the result.
        EXPECT_GT(Light(with, x, 300) + Light(with, x, 296) + Light(with, x, 304), 3 * Light(with, x, 276))
            << "the arc itself is the brightest";
    }
    // Away from the arc the picture is untouched.
    for (const auto& [x, y] : std::vector<std::pair<UINT, UINT>>{{400, 150}, {400, 450}, {100, 300}, {700, 300}, {20, 20}}) {
        // The arc spans x 200 to 600 on row 300. The points lie 150 rows above and below it, 100
        // pixels beyond each end, and in a corner.
        EXPECT_TRUE(gwtest::ColorNear(device_.Pixel(with, x, y), kDark, 3)) << "at " << x << ", " << y;
        EXPECT_TRUE(gwtest::ColorNear(device_.Pixel(without, x, y), kDark, 3)) << "at " << x << ", " << y;
    }
}

TEST_F(StaticsOnDevice, AGlowKeepsWhatWasDrawnBeforeItBeneathIt) {
    // A static picture drawn first (last in the list), the glowing arc over it.
    const LinkKey white = Embed(L"C:\\pictures\\white.png", 16, 16, [](UINT, UINT) { return 0xFFFFFFFFu; });
    // A 60 pixel square centred on (100, 100) covers 70 to 130 both ways, well away from the arc,
    // so the glow should add nothing visible to it.
    DS_StatObjConstructor square;
    square.Picture().Assign(white);
    square.SpriteSize().Set(60);
    square.Placement().extraX.Set(100);
    square.Placement().extraY.Set(100);
    const DS_DischargeFXConstructor arc = StraightArc(100);
    std::vector<SharedHandle<DS_ABObj>> objects{Own(arc.CreateRenderObject()), Own(square.CreateRenderObject())};
    for (auto& object : objects) object->Advance(0.05f);
    const std::vector<uint32_t> pixels = DrawFrame(objects, L"statics_glow_over_picture.png");
    // The square has to stay white: a glow laid down as an opaque picture would cover it with its
    // own dark surroundings.
    EXPECT_TRUE(gwtest::ColorNear(device_.Pixel(pixels, 100, 100), 0xFFFFFFFFu, 8));
    EXPECT_GT(Light(pixels, 400, 300), 150);
}

// The explosion's interval: growing for 1 s, full for 1 s, fading for 1 s.
TEST_F(StaticsOnDevice, AnExplosionExpandsWhileFadingInAndEndsAfterItsInterval) {
    DS_ExplosionConstructor explosion;
    explosion.Position().Set(D3DXVECTOR3(400.0f, 300.0f, 0.0f));
    explosion.SpriteSize().Set(300);
    // A reference, so the mode and the interval set through it land in the constructor itself
    // before the render object is created from it.
    DS_TimeLineControl& timeline = explosion.Timeline();
    timeline.ModeParam().Set(DS_TimeLineControl::kIntervals);
    // Starts at 0 and ends at 3 s; the fade-in lasts until 1 s and the fade-out begins at 2 s.
    timeline.IntervalsParam().Insert(Interval{0.0f, 3.0f, 1.0f, 2.0f});
    auto object = Own(explosion.CreateRenderObject());
    ASSERT_TRUE(dynamic_cast<DS_FXObj*>(object.get()));

    // The lit width along the middle row.
    const auto litWidth = [&](float t, const wchar_t* name) {
        // The timeline's cursor and the object's own clock get the same time, so the fade and the
        // animation describe the same moment.
        object->Constructor().Timeline().SetCursorTime(t);
        const std::vector<uint32_t> pixels = Frame(object, t, name);
        // -1 stands for no lit pixel yet. The first one found sets left for good, while right
        // moves on with each further one.
        int left = -1, right = -1;
        for (UINT x = 0; x < kWidth; ++x) {
            // The background's 40 plus 12 levels: a pixel counts as lit from 53 on.
            if (Light(pixels, x, 300) > 0x28 + 12) {
                if (left < 0) left = static_cast<int>(x);
                right = static_cast<int>(x);
            }
        }
        // Both ends count, so 250 to 549 is 300 wide, and dark gaps between them are included. The
        // empty row needs its own case, since -1 - -1 + 1 would give 1.
        return left < 0 ? 0 : right - left + 1;
    };
    // Separate statements keep the calls in rising time order, which matters because each one
    // moves the same object on. 0.2 and 0.8 lie in the growing second, 1.5 in the full one, and
    // 3.5 after the end.
    const int early = litWidth(0.2f, L"statics_explosion_early.png");
    const int later = litWidth(0.8f, L"statics_explosion_later.png");
    const int full = litWidth(1.5f, L"statics_explosion_full.png");
    const int gone = litWidth(3.5f, L"statics_explosion_gone.png");
    EXPECT_GT(early, 10);
    EXPECT_GT(later, early + 30) << "it grows while fading in";
    EXPECT_GE(full, later);
    // The sprite is 300 pixels wide, so the lit row can't be wider.
    EXPECT_LE(full, 300);
    EXPECT_EQ(gone, 0) << "nothing is left after its interval";
}

// The ink of a text: pixels whose brightness differs from the background by more than half.
std::vector<bool> InkOf(const std::vector<uint32_t>& pixels, UINT width, UINT left, UINT top, UINT w, UINT h,
                        int background) {
    // One flag per pixel of the box, row by row, so two results for boxes of equal size can be
    // compared index by index.
    std::vector<bool> ink(w * h);
    for (UINT y = 0; y < h; ++y) {
        for (UINT x = 0; x < w; ++x) {
            // The source rows are width pixels long, not w. The box must lie wholly inside the
            // picture, as the index is not checked.
            const uint32_t c = pixels[(top + y) * width + left + x];
            const int light = std::max({gwtest::Red(c), gwtest::Green(c), gwtest::Blue(c)});
            // On a background of 40 a pixel is ink from 141 on, on black from 101 on; faint
            // anti-aliased edges drop out in both.
            ink[y * w + x] = light - background > 100;
        }
    }
    return ink;
}

// The same text drawn by GDI, white on black, anti-aliased, into a box of the given size.
std::vector<uint32_t> GdiText(const std::wstring& text, UINT w, UINT h, int height, int weight, const wchar_t* face,
                              UINT format) {
    std::vector<uint32_t> pixels(w * h, 0);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(w);
    // A negative height makes the bitmap top-down, so row 0 is the top one, as InkOf expects. A
    // positive height would turn the text upside down.
    info.bmiHeader.biHeight = -static_cast<LONG>(h);
    info.bmiHeader.biPlanes = 1;
    // With 32 bits per pixel the rows have no padding, which is why the whole bitmap can be copied
    // below as w * h values.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    // A positive height asks for the cell height rather than the character height. Anti-aliased
    // quality gives grey edges without the coloured fringes of ClearType.
    HFONT font = CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
    HGDIOBJ oldFont = SelectObject(dc, font);
    // In the default opaque mode GDI would fill the area behind the letters with white, and the
    // background would count as ink.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT box{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
    // DT_VCENTER only takes effect together with DT_SINGLELINE.
    DrawTextW(dc, text.c_str(), -1, &box, format | DT_SINGLELINE);
    // GDI may still hold the drawing in its batch; it has to be flushed before the bits are read
    // directly.
    GdiFlush();
    // The bits belong to the bitmap, so they are copied out before it is deleted.
    std::copy_n(static_cast<const uint32_t*>(bits), w * h, pixels.begin());
    // The old objects go back in first, because a font or bitmap must not be deleted while it is
    // selected into a device context.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

TEST_F(StaticsOnDevice, AStaticTextDrawsItsStringWhereGdiPutsTheSameTextInsideItsBox) {
    // The box is centred on the position: 400 - 300 / 2 = 250 and 300 - 100 / 2 = 250.
    constexpr UINT kBoxWidth = 300, kBoxHeight = 100, kLeft = 250, kTop = 250;
    DS_StaticTextConstructor text;
    text.Text().Set(L"Glimmer 42");
    text.Font().Set(FontDescription{48, 700, 0, L"Arial"});
    text.Colour().Set(0xFFFFFF);
    // Alignment 1 is the centre on both axes, matching the DT_CENTER and DT_VCENTER given to
    // GdiText below.
    text.HorizontalAlignment().Set(1);
    text.VerticalAlignment().Set(1);
    text.Position().Set(D3DXVECTOR3(400.0f, 300.0f, 0.0f));
    text.BoxWidth().Set(kBoxWidth);
    text.BoxHeight().Set(kBoxHeight);
    auto object = Own(text.CreateRenderObject());
    const std::vector<uint32_t> pixels = Frame(object, 0.1f, L"statics_text.png");

    const std::vector<uint32_t> gdi = GdiText(L"Glimmer 42", kBoxWidth, kBoxHeight, 48, 700, L"Arial", DT_CENTER | DT_VCENTER);
    const std::vector<bool> drawn = InkOf(pixels, kWidth, kLeft, kTop, kBoxWidth, kBoxHeight, 0x28);
    const std::vector<bool> expected = InkOf(gdi, kBoxWidth, 0, 0, kBoxWidth, kBoxHeight, 0);
    size_t both = 0, either = 0, expectedCount = 0;
    for (size_t i = 0; i < drawn.size(); ++i) {
        // Shared ink over total ink: 700 common pixels out of 1000 inked in either picture give
        // 0.7. Shifted, missing and surplus ink all lower it.
        both += drawn[i] && expected[i];
        either += drawn[i] || expected[i];
        expectedCount += expected[i];
    }
    // Proves that the reference has ink at all, and keeps the division below from having a zero
    // divisor.
    ASSERT_GT(expectedCount, 800u) << "GDI drew the text";
    EXPECT_GT(static_cast<double>(both) / static_cast<double>(either), 0.6)
        << "ink shared with GDI's rendering: " << both << " of " << either;
    // Nothing outside the box.
    for (UINT y = 0; y < kHeight; y += 4) {
        for (UINT x = 0; x < kWidth; x += 4) {
            if (x >= kLeft && x < kLeft + kBoxWidth && y >= kTop && y < kTop + kBoxHeight) continue;
            // An ASSERT rather than an EXPECT, so a misplaced text reports its first stray pixel
            // and not thousands of them.
            ASSERT_TRUE(gwtest::ColorNear(device_.Pixel(pixels, x, y), kDark, 3)) << "at " << x << ", " << y;
        }
    }
}

TEST_F(StaticsOnDevice, EverythingDrawsTheSameAfterADeviceResetIncludingTheOffscreenTargets) {
    DS_StaticTextConstructor text;
    text.Text().Set(L"Reset");
    text.Colour().Set(0xFFFFFF);
    text.Position().Set(D3DXVECTOR3(150.0f, 100.0f, 0.0f));
    text.BoxWidth().Set(200);
    text.BoxHeight().Set(60);
    DS_ExplosionConstructor explosion;
    explosion.Position().Set(D3DXVECTOR3(650.0f, 450.0f, 0.0f));
    explosion.SpriteSize().Set(200);
    const DS_DischargeFXConstructor arc = StraightArc(150);
    std::vector<SharedHandle<DS_ABObj>> objects{Own(text.CreateRenderObject()), Own(explosion.CreateRenderObject()),
                                                Own(arc.CreateRenderObject())};
    // The only Advance in this test. Time and random paths stand still between the two pictures,
    // so a difference can only come from the reset.
    for (auto& object : objects) object->Advance(0.05f);
    const std::vector<uint32_t> before = DrawFrame(objects, L"statics_before_reset.png");
    LoseAndResetDevice(objects);
    const std::vector<uint32_t> after = DrawFrame(objects, L"statics_after_reset.png");
    size_t lit = 0, differing = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        // Counts the pixels that show something; without this check two empty pictures would pass
        // as equal.
        lit += !gwtest::ColorNear(before[i], kDark, 3);
        differing += !gwtest::ColorNear(before[i], after[i], 6);
    }
    EXPECT_GT(lit, 5000u);
    EXPECT_EQ(differing, 0u);
    // The glow and the text still come from their targets: around the arc and in the text box.
    EXPECT_GT(Light(after, 400, 278), Light(after, 400, 150) + 12);
    size_t ink = 0;
    // The text box of 200 x 60 around (150, 100): rows 70 to 129, columns 50 to 249.
    for (UINT y = 70; y < 130; ++y) {
        for (UINT x = 50; x < 250; ++x) ink += Light(after, x, y) > 0x80;
    }
    EXPECT_GT(ink, 300u) << "the text is drawn from its target";
}

TEST_F(StaticsOnDevice, AStaticPictureStandsTurnedAtItsPlace) {
    // SpriteSize scales the longer side, so 20 x 80 becomes 40 x 160.
    const LinkKey tall = Embed(L"C:\\pictures\\tall.png", 20, 80, [](UINT, UINT) { return 0xFFFFFFFFu; });
    DS_StatObjConstructor post;
    post.Picture().Assign(tall);
    post.SpriteSize().Set(160);
    post.Placement().extraX.Set(400);
    post.Placement().extraY.Set(300);
    post.Rotation().Set(90);
    auto object = Own(post.CreateRenderObject());
    const std::vector<uint32_t> pixels = Frame(object, 0.1f, L"statics_turned_post.png");
    // Turned by 90 degrees the 40 x 160 picture lies across: 160 wide, 40 high.
    EXPECT_GT(Light(pixels, 400 - 70, 300), 200);
    EXPECT_GT(Light(pixels, 400 + 70, 300), 200);
    // These two points lie 40 pixels above and below the centre. An unturned post reaches 80 that
    // way and would light them; the turned one reaches only 20.
    EXPECT_LT(Light(pixels, 400, 300 - 40), 0x40);
    EXPECT_LT(Light(pixels, 400, 300 + 40), 0x40);
    // The bounds are read from the constructor the render object works with, not from the local
    // post.
    auto& turned = static_cast<DS_StatObjConstructor&>(object->Constructor());
    EXPECT_EQ(turned.Placement().right.Value() - turned.Placement().left.Value(), 160);
    EXPECT_EQ(turned.Placement().bottom.Value() - turned.Placement().top.Value(), 40);
}

}  // namespace
