/*
 * Checks the matrix-code layer in two ways: how its settings are read from and written to a
 * stream, and what it draws on a real Direct3D 9 device. The stream tests need no device; they
 * feed hand-built records to ReadLayer and compare the values that come out. The drawing tests
 * share a fixture that makes a device and a resource manager current, builds an activated layer
 * and draws frames from it. They then compare the code grid's state after the last frame with the
 * pixels read back, so the grid itself says which colour each cell should have.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/DocResManager.h"
#include "document/ReaderRegistry.h"
#include "document/StreamWriter.h"
#include "layers/MatrixCodeLight.h"
#include "platform/CurrentDevice.h"
#include "scene/LayerMetrics.h"
#include "scene/SceneView.h"
#include "tests/layers/LayerTestObjects.h"
#include "tests/support/RoundTrip.h"
#include "tests/support/TestDevice.h"

namespace {

using layertest::BandedPng;
using layertest::EmbedPicture;

// Builds a record field by field, so the order of the writes is the stored layout under test. Cell
// size, density, spinner count, start mode and transparency all differ from the layer's defaults,
// so a field the reader skipped would show up as its default.
std::vector<uint8_t> MatrixBytes(int32_t version) {
    DS_IOF_W w;
    WriteClassHeader(w, L"DS_MatrixCodeLight", version);
    w.WriteUInt(24);         // cell size
    w.WriteUInt(64);         // density
    w.WriteUInt(7);          // spinner count
    w.WriteULong(1);         // flashes
    w.WriteULong(1);         // background mode
    w.WriteULong(0);         // start mode
    w.WriteInt(0x00A000);    // trail colour
    w.WriteInt(0x00FF00);    // head colour
    w.WriteUInt(30);         // transparency
    // The glyph link sits between the layer's own fields and the nested base section. A reader
    // that looked for it in a version 1 record would run into the base header instead.
    if (version >= 2) {
        w.WriteString(L"C:\\pictures\\glyphs.png");
        w.WriteInt64(4242);
    }
    // The base section keeps version 2 in both cases, so only the outer version number decides the
    // difference between them.
    WriteClassHeader(w, L"DS_2D_Light", 2);
    w.WriteString(L"C:\\pictures\\city.jpg");
    w.WriteInt64(99);
    return w.TakeBytes();
}

TEST(MatrixCodeStream, VersionsOneAndTwo) {
    struct Case {
        int32_t version;
        std::wstring glyphPath;
        int64_t glyphStamp;
    };
    const Case cases[] = {
        // Version 1 has no glyph link: the strip stays the common one.
        {1, L"common_res.dll", 40},
        {2, L"C:\\pictures\\glyphs.png", 4242},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const auto bytes = MatrixBytes(c.version);
        std::unique_ptr<DS_2D_Light> read;
        ASSERT_TRUE(gwtest::ReadExactly(bytes, [](DS_IOF_Virtual& s) { return ReadLayer(s); }, read));
        // ReadLayer hands back a base pointer, so the cast shows that the class name in the header
        // produced the derived type. The assertion stops the test before a null pointer is used
        // below.
        auto* layer = dynamic_cast<DS_MatrixCodeLight*>(read.get());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->CellSize().Value(), 24u);
        EXPECT_EQ(layer->Density().Value(), 64u);
        EXPECT_EQ(layer->SpinnerCount().Value(), 7u);
        EXPECT_EQ(layer->Flashes().Value(), 1);
        EXPECT_EQ(layer->Background().Value(), 1);
        EXPECT_EQ(layer->StartMode().Value(), 0);
        EXPECT_EQ(layer->TrailColour().Value(), 0x00A000u);
        EXPECT_EQ(layer->HeadColour().Value(), 0x00FF00u);
        EXPECT_EQ(layer->Transparency().Value(), 30u);
        // Transparency is stored as a percentage, while the output is the opacity left over: 30
        // gives 1 - 30 / 100 = 0.7.
        EXPECT_FLOAT_EQ(layer->Transparency().Output(), 0.7f);
        EXPECT_EQ(layer->GlyphPicture().Path(), c.glyphPath);
        EXPECT_EQ(layer->GlyphPicture().Stamp(), c.glyphStamp);
        EXPECT_EQ(layer->PictureLink().Path(), L"C:\\pictures\\city.jpg");
        EXPECT_TRUE(gwtest::RoundTrips(*layer, [](DS_IOF_Virtual& s) { return ReadLayer(s); }));
    }
}

// These are the values a layer holds before any record is read. The glyph path and stamp are the
// same pair that the version 1 case above expects.
TEST(MatrixCodeStream, DefaultsWhenNothingIsStored) {
    DS_MatrixCodeLight layer;
    EXPECT_EQ(layer.CellSize().Value(), 16u);
    EXPECT_EQ(layer.Density().Value(), 20u);
    EXPECT_EQ(layer.SpinnerCount().Value(), 50u);
    EXPECT_EQ(layer.StartMode().Value(), 2);
    EXPECT_FLOAT_EQ(layer.Transparency().Output(), 1.0f);
    EXPECT_EQ(layer.GlyphPicture().Path(), L"common_res.dll");
    EXPECT_EQ(layer.GlyphPicture().Stamp(), 40);
}

constexpr uint32_t kTrailRef = 0x0000FF;  // red as 0x00BBGGRR
constexpr uint32_t kHeadRef = 0x00FF00;   // green

// An 800 × 600 device with its own resource manager, a 200 × 150 picture fitted at 4 × (16-pixel
// cells are 64 screen pixels) and an opaque white glyph strip of 8 × 32 (four glyphs, g = 6), so
// a glyph's colour on the screen is its vertex colour.
class MatrixOnDevice : public ::testing::Test {
protected:
    // Both globals are set before the pictures are embedded. A failed assertion here makes
    // GoogleTest skip the test body, but TearDown still runs.
    void SetUp() override {
        ASSERT_TRUE(device_.ok());
        SetCurrentDevice(device_.device());
        manager_ = std::make_unique<DS_DocResManager>(device_.device());
        SetCurrentResManager(manager_.get());
        border_ = EmbedPicture(*manager_, L"C:\\pictures\\border.png", BandedPng(Device(), 8, 8, {0x303030}, true));
        glyphs_ = EmbedPicture(*manager_, L"C:\\pictures\\glyphs.png", BandedPng(Device(), 8, 32, {0xFFFFFF}, true));
    }
    // Clears the globals while the objects they point to still exist; the fixture's members are
    // destroyed only after this.
    void TearDown() override {
        SetCurrentResManager(nullptr);
        SetCurrentDevice(nullptr);
    }
    IDirect3DDevice9* Device() const { return device_.device(); }

    // Links and settings go in before CreateDeviceResources, and the position is set at a size of
    // 1 × 1 before the real screen size follows. Activate in VariantOnDevice.h makes the same
    // calls in the same order. Tests also change colours, flashes or transparency on the returned
    // layer and expect the next frames to use them.
    std::unique_ptr<DS_MatrixCodeLight> MakeLayer(const LinkKey& picture, int32_t background, int32_t startMode,
                                                 unsigned cellSize = 16, unsigned density = 100) {
        auto layer = std::make_unique<DS_MatrixCodeLight>();
        layer->PictureLink().Assign(picture);
        layer->GlyphPicture().Assign(glyphs_);
        layer->Camera().BorderPicture().Assign(border_);
        layer->Background().Set(background);
        layer->StartMode().Set(startMode);
        layer->CellSize().Set(cellSize);
        layer->Density().Set(density);
        layer->SpinnerCount().Set(1);
        layer->TrailColour().Set(kTrailRef);
        layer->HeadColour().Set(kHeadRef);
        layer->CreateDeviceResources();
        layer->SetScreenSize(1, 1);
        layer->SetPicturePosition(kFit);
        layer->SetScreenSize(static_cast<int32_t>(device_.width()), static_cast<int32_t>(device_.height()));
        layer->StartCamera();
        layer->RestoreDeviceResources();
        layer->AdvanceFrame(0.0f);
        return layer;
    }

    // Draws one frame and returns its pixels. The clear to opaque black is what lets a cell
    // without a glyph be recognised as 0xFF000000. No time is passed in: the frame loops below
    // simply repeat this call.
    std::vector<uint32_t> DrawFrame(DS_MatrixCodeLight& layer, const std::wstring& picture = L"") {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot be used
        // in a function that returns one.
        EXPECT_TRUE(SUCCEEDED(Device()->BeginScene()));
        Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        layer.BeginDraw(false);
        layer.EndDraw(false);
        Device()->EndScene();
        if (!picture.empty()) device_.SaveBackBuffer(gwtest::ArtefactPath(picture));
        return device_.ReadBackBuffer();
    }

    // What a cell looked like when it was drawn, told from its state after the walk: with
    // written drops nothing fades, so a glyph that still counts down (or just reached 0 and is
    // still dirty) was bright, a settled glyph was a trail glyph.
    enum class Drawn { kEmpty, kTrail, kHead };
    // The glyph is tested first, so a cell without one is empty whatever its counter and dirty bit
    // say. With a glyph, counter 0 and the dirty bit set gives a head; counter 0 with the bit
    // clear gives a trail.
    static Drawn DrawnAs(uint32_t cell) {
        if (CodeGrid::GlyphOf(cell) == 0) return Drawn::kEmpty;
        if (CodeGrid::CounterOf(cell) > 0 || (cell & CodeGrid::kDirtyBit)) return Drawn::kHead;
        return Drawn::kTrail;
    }

    // Declared before the manager so that it is destroyed after it, since the manager is built on
    // this device.
    gwtest::TestDevice device_{800, 600};
    std::unique_ptr<DS_DocResManager> manager_;
    LinkKey border_, glyphs_;
};

TEST_F(MatrixOnDevice, SettingsAreCorrectedAndTheGridCoversThePicture) {
    const LinkKey picture = EmbedPicture(*manager_, L"C:\\pictures\\p.png", BandedPng(Device(), 200, 150, {0x808080}, true));
    struct Case {
        unsigned cellSize, density;
        uint32_t expectedCell, expectedDensity, columns, rows;
    };
    // The expected sizes follow picture size / cell size, rounded down, plus one. For cells of 16
    // that is 200 / 16 = 12 + 1 = 13 columns and 150 / 16 = 9 + 1 = 10 rows. An exact fit gets the
    // extra one too: 200 / 25 = 8 gives 9 columns.
    const Case cases[] = {
        {0, 0, 1, 1, 201, 151},      // a cell of 0 is 1 pixel, density 0 is 1
        {16, 150, 16, 100, 13, 10},  // density above 100 is 100
        {16, 100, 16, 100, 13, 10},
        {25, 1, 25, 1, 9, 7},
        {1000, 64, 1000, 64, 1, 1},  // a cell larger than the picture: one cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cellSize << " / " << c.density);
        auto layer = MakeLayer(picture, 0, 2, c.cellSize, c.density);
        EXPECT_EQ(layer->GridSettings().cellSize, c.expectedCell);
        EXPECT_EQ(layer->GridSettings().density, c.expectedDensity);
        EXPECT_EQ(layer->GridSettings().glyphCount, 32u / 8u + 2u);
        ASSERT_NE(layer->Grid(), nullptr);
        EXPECT_EQ(layer->Grid()->Columns(), c.columns);
        EXPECT_EQ(layer->Grid()->Rows(), c.rows);
        // One sprite for each cell, so the smallest cell size needs 201 × 151 = 30351 of them.
        EXPECT_EQ(layer->GlyphSprites().SpriteCount(), c.columns * c.rows);
        // A few frames with flashes on even for a single column must run without fault.
        layer->Flashes().Set(1);
        for (int i = 0; i < 3; ++i) layer->SimulateAndFillSprites();
    }
}

TEST_F(MatrixOnDevice, GlyphsShowInTrailAndHeadColours) {
    const LinkKey picture = EmbedPicture(*manager_, L"C:\\pictures\\p.png", BandedPng(Device(), 200, 150, {0x808080}, true));
    // Seeded before the layer is made, so that numbers taken from std::rand during setup are
    // repeatable as well as those taken while drawing.
    std::srand(11);
    auto layer = MakeLayer(picture, 2, 1);
    std::vector<uint32_t> pixels;
    // Only the last frame's pixels are kept, because the grid read below holds only the state left
    // by that frame.
    for (int frame = 0; frame < 25; ++frame) pixels = DrawFrame(*layer, frame == 24 ? L"matrix_colours.png" : L"");
    const CodeGrid& grid = *layer->Grid();
    int trail = 0, head = 0, empty = 0;
    for (uint32_t r = 0; r < grid.Rows(); ++r) {
        for (uint32_t c = 0; c < grid.Columns(); ++c) {
            // The centre of the cell on the screen: cell (3, 2) is sampled at (224, 160). The grid
            // is larger than the screen, as column 12 has its centre at x = 800 and row 9 at y =
            // 608. The check below skips those, which leaves 12 × 9 = 108 cells.
            const UINT x = c * 64 + 32, y = r * 64 + 32;
            if (x >= 800 || y >= 600) continue;
            const uint32_t seen = device_.Pixel(pixels, x, y);
            uint32_t expected = 0xFF000000;
            switch (DrawnAs(grid.Cell(c, r))) {
                case Drawn::kEmpty: ++empty; break;
                // The setting is 0x00BBGGRR but the pixel is read as ARGB, so the trail's 0x0000FF
                // appears as 0xFFFF0000.
                case Drawn::kTrail: ++trail; expected = 0xFFFF0000; break;
                case Drawn::kHead: ++head; expected = 0xFF00FF00; break;
            }
            EXPECT_TRUE(gwtest::ColorNear(seen, expected, 6))
                << "cell " << c << ", " << r << " expected " << std::hex << expected << ", saw " << seen;
        }
    }
    // The scene is only a check of anything when all three kinds are on the screen.
    EXPECT_GT(trail, 0);
    EXPECT_GT(head, 0);
    EXPECT_GT(empty, 0);
}

TEST_F(MatrixOnDevice, LuminanceModeDrawsBrightAreasWithBrighterGlyphs) {
    // Left half black, right half white.
    const LinkKey picture =
        EmbedPicture(*manager_, L"C:\\pictures\\halves.png", BandedPng(Device(), 200, 150, {0x000000, 0xFFFFFF}, true));
    std::srand(5);
    auto layer = MakeLayer(picture, DS_MatrixCodeLight::kLuminance, 1);
    // With white glyphs the pixel's brightness directly shows the opacity that the picture beneath
    // gave the glyph.
    layer->TrailColour().Set(0xFFFFFF);
    const auto* table = layer->Luminance();
    ASSERT_NE(table, nullptr);
    // The table has rows of 256 entries whatever the picture's size. Entries 20 and 230 of row 100
    // lie well to either side of the middle at 128, one on the black half and one on the white.
    EXPECT_NEAR((*table)[100 * 256 + 20], 0.0f, 0.02f);
    EXPECT_NEAR((*table)[100 * 256 + 230], 1.0f, 0.02f);

    std::vector<uint32_t> pixels;
    for (int frame = 0; frame < 25; ++frame) pixels = DrawFrame(*layer, frame == 24 ? L"matrix_luminance.png" : L"");
    const CodeGrid& grid = *layer->Grid();
    int darkTrail = 0, brightTrail = 0;
    for (uint32_t r = 0; r < grid.Rows(); ++r) {
        for (uint32_t c = 0; c < grid.Columns(); ++c) {
            const UINT x = c * 64 + 32, y = r * 64 + 32;
            if (x >= 800 || y >= 600) continue;
            const uint32_t seen = device_.Pixel(pixels, x, y);
            switch (DrawnAs(grid.Cell(c, r))) {
                case Drawn::kEmpty:
                    EXPECT_TRUE(gwtest::ColorNear(seen, 0xFF000000, 6)) << c << ", " << r;
                    break;
                // Cells are 16 picture pixels wide, so column 5 ends at 96 and column 6 spans 96
                // to 112, across the edge at 100. Trail glyphs in column 6 are neither counted nor
                // compared.
                case Drawn::kTrail:
                    // Columns 0 to 5 lie on the black half, 7 on the white one (6 straddles).
                    if (c <= 5) {
                        // A trail glyph over black is as black as an empty cell, so it can be
                        // counted only from the grid, not from the pixels.
                        ++darkTrail;
                        EXPECT_TRUE(gwtest::ColorNear(seen, 0xFF000000, 6)) << c << ", " << r << std::hex << " " << seen;
                    } else if (c >= 7) {
                        ++brightTrail;
                        EXPECT_TRUE(gwtest::ColorNear(seen, 0xFFFFFFFF, 6)) << c << ", " << r << std::hex << " " << seen;
                    }
                    break;
                case Drawn::kHead:
                    // Heads keep full opacity whatever lies beneath.
                    EXPECT_TRUE(gwtest::ColorNear(seen, 0xFF00FF00, 6)) << c << ", " << r << std::hex << " " << seen;
                    break;
            }
        }
    }
    // Without trail glyphs on both halves the comparisons above would pass with nothing compared.
    EXPECT_GT(darkTrail, 0);
    EXPECT_GT(brightTrail, 0);
}

TEST_F(MatrixOnDevice, FullTransparencyHidesEveryGlyph) {
    const LinkKey picture = EmbedPicture(*manager_, L"C:\\pictures\\p.png", BandedPng(Device(), 200, 150, {0x808080}, true));
    // A transparency of 100 leaves an opacity of 0, and 250, which is above the range, must hide
    // the glyphs just the same.
    for (unsigned transparency : {100u, 250u}) {
        SCOPED_TRACE(transparency);
        auto layer = MakeLayer(picture, 2, 1);
        layer->Transparency().Set(transparency);
        std::vector<uint32_t> pixels;
        for (int frame = 0; frame < 10; ++frame) pixels = DrawFrame(*layer);
        int lit = 0;
        // Counts differing pixels over the whole screen, so a failure gives one total instead of a
        // message for each of 480000 pixels.
        for (uint32_t p : pixels) lit += gwtest::ColorNear(p, 0xFF000000, 2) ? 0 : 1;
        EXPECT_EQ(lit, 0);
    }
}

}  // namespace
