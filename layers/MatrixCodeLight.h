#pragma once
#include <windows.h>
#include <d3d9.h>

#include <array>
#include <cstdint>
#include <memory>

#include "document/FieldList.h"
#include "document/FileLink.h"
#include "layers/CodeGrid.h"
#include "layers/Light2D.h"
#include "params/MediaColor.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "particles/SpriteChunkArray.h"

// A 2D layer that rains columns of glyphs over its picture, or, in background mode 1, draws the
// picture itself with glyphs whose brightness follows the picture's luminance. The glyphs come
// from a vertical strip picture; the grid is simulated once per drawn frame and every cell that
// holds a glyph becomes one pre-transformed sprite.
//
// Stream form, "DS_MatrixCodeLight" version 2: cell size, density, spinner count (unsigned
// 32-bit each), flashes, background mode, start mode (32-bit each), trail colour, head colour,
// transparency (percent), from version 2 the glyph picture link, then the nested "DS_2D_Light"
// section.
class DS_MatrixCodeLight : public DS_2D_Light {
public:
    static constexpr const wchar_t* kClassName = L"DS_MatrixCodeLight";
    static constexpr int32_t kCurrentVersion = 2;
    static constexpr int32_t kDefaultGlyphModuleId = 40;

    enum BackgroundMode : int32_t { kPictureBehind = 0, kLuminance = 1 };

    // Luminance of the picture sampled on a 256 × 256 grid, row-major.
    using LuminanceTable = std::array<float, 256 * 256>;

    DS_MatrixCodeLight();
    ~DS_MatrixCodeLight() override;

    template <class V>
    void Fields(V& v) {
        v(L"CellSize", cellSize_);
        v(L"Density", density_);
        v(L"SpinnerCount", spinnerCount_);
        v(L"Flashes", flashes_);
        v(L"BackgroundMode", backgroundMode_);
        v(L"StartMode", startMode_);
        v(L"TrailColour", trailColour_);
        v(L"HeadColour", headColour_);
        v(L"Transparency", transparency_);
        v(L"GlyphPicture", glyphPicture_, 2);
        v.Section(static_cast<DS_2D_Light&>(*this));
    }
    void Write(DS_IOF_Virtual& stream) const override { gw::WriteSection(*this, stream); }

    void PushSurface(const RenderTargetPair& surface, int32_t position) override;
    void PopSurface() override;
    void CreateDeviceResources() override;
    void RestoreDeviceResources() override;
    void BeginDraw(bool keepTarget) override;
    void AdvanceFrame(float t) override;
    void SetPicturePosition(int32_t position) override;
    void DrawOverlay(const DS_SimpleMesh<DX_V::TPCT>& mesh) override;
    void OnPictureChanged() override;

    // One simulation step and the sprites written from the grid (what BeginDraw does first).
    void SimulateAndFillSprites();

    MediaParamT<unsigned int>& CellSize() { return cellSize_; }
    MediaParamT<unsigned int>& Density() { return density_; }
    MediaParamT<unsigned int>& SpinnerCount() { return spinnerCount_; }
    MediaParamT<int>& Flashes() { return flashes_; }
    MediaParamT<int>& Background() { return backgroundMode_; }
    MediaParamT<int>& StartMode() { return startMode_; }
    MediaColor& TrailColour() { return trailColour_; }
    MediaColor& HeadColour() { return headColour_; }
    UINTSclaleTo<float>& Transparency() { return transparency_; }
    DS_ImageFileLink& GlyphPicture() { return glyphPicture_; }
    const DS_ImageFileLink& GlyphPicture() const { return glyphPicture_; }

    const CodeGrid* Grid() const { return grid_.get(); }
    const CodeGridSettings& GridSettings() const { return gridSettings_; }
    const LuminanceTable* Luminance() const { return luminance_.get(); }
    const SpriteChunkArray& GlyphSprites() const { return glyphSprites_; }
    float StoredTime() const { return storedTime_; }
    float SurfaceScaleX() const { return surfaceScaleX_; }
    float SurfaceScaleY() const { return surfaceScaleY_; }

private:
    void CopySettings();
    void NewGrid();
    void ResizeSprites();
    void RebuildLuminance();
    uint32_t SpriteCapacity() const;
    float LuminanceAt(uint32_t column, uint32_t row) const;

    MediaParamT<unsigned int> cellSize_{16};
    MediaParamT<unsigned int> density_{20};
    MediaParamT<unsigned int> spinnerCount_{50};
    MediaParamT<int> flashes_{0};
    MediaParamT<int> backgroundMode_{0};
    MediaParamT<int> startMode_{2};
    MediaColor trailColour_{0};
    MediaColor headColour_{0};
    UINTSclaleTo<float> transparency_{0, -0.01f, 1.0f};
    DS_ImageFileLink glyphPicture_{L"common_res.dll", kDefaultGlyphModuleId};
    SpriteChunkArray glyphSprites_;
    std::unique_ptr<CodeGrid> grid_;
    CodeGridSettings gridSettings_{16, 20, 10, 0, 0, 1};
    std::unique_ptr<LuminanceTable> luminance_;
    float storedTime_ = 0.0f;
    float surfaceScaleX_ = 1.0f;
    float surfaceScaleY_ = 1.0f;
};
