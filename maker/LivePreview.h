#pragma once
// The editor's preview: a scene document played in a child window through the player's own
// scene state (MonitorScene), on a Direct3D device of its own. An edited object is made anew from
// its constructor in the playing slide while everything else keeps playing; other edits load the
// document again.

#include <windows.h>
#include <d3d9.h>
#include <wrl/client.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "maker/PictureMapping.h"

class DS_ABObj_Constructor;
class MonitorScene;
class DS_SlideContainer;

namespace maker {

class LivePreview {
public:
    explicit LivePreview(HWND window);
    ~LivePreview();
    LivePreview(const LivePreview&) = delete;
    LivePreview& operator=(const LivePreview&) = delete;

    bool HasDevice() const { return device_ != nullptr; }
    HWND Window() const { return window_; }

    // Plays a document from its start; false (showing black) when it cannot be read.
    bool Show(const std::vector<uint8_t>& document);
    bool Showing() const;
    // The playing show's slide `slide` gets the edited constructor at `index` of its visuals (or
    // sounds); its render object is made anew, the rest keeps playing. False when there is no
    // such object (the caller then shows the document again).
    bool Rebuild(size_t slide, bool sound, size_t index, const DS_ABObj_Constructor& constructor);
    // The visual object at `index` of the playing slide drawn or not (objects hidden by the user).
    void SetVisualHidden(size_t slide, size_t index, bool hidden);

    void SetPlaying(bool playing);
    bool Playing() const { return playing_; }
    // The playing document from its start again.
    void Restart();

    // One frame at the preview's own clock: the frame drawn before it is presented first, and
    // this one stays in the back buffer (Pixels) until the next. Called from the window's idle loop.
    void Frame();
    // Presents the frame drawn last, when it has not been (what the next Frame would do first).
    void PresentPending();
    // After the pane changed size: the device's back buffer follows, the scene plays on.
    void Resize();
    // The time the scene was last drawn at (seconds of the preview's clock).
    float SceneTime() const { return sceneTime_; }
    uint64_t FramesPresented() const { return framesPresented_; }
    // The last frame drawn (0x00RRGGBB, row by row), read back from the device.
    std::vector<uint32_t> Pixels(UINT& width, UINT& height) const;

    // Where the picture of the frame drawn last lies in the pane, and which slide of the playing
    // show that frame showed; nothing before a scene is drawn.
    const std::optional<PictureMapping>& Mapping() const { return mapping_; }
    std::optional<size_t> ShownSlide() const { return shownSlide_; }
    // Drawn with GDI over every frame as it reaches the pane (the frame read back by Pixels stays
    // as the scene drew it).
    void SetOverlay(std::function<void(HDC)> overlay) { overlay_ = std::move(overlay); }

private:
    bool CreateDevice();
    void CopyToWindow();
    void NoteMapping();
    float ClockSeconds() const;
    // Paused, the playing slide's sounds stop (the picture holds still, so must they); the
    // slide a pause silenced is heard again when the preview plays on.
    void SilenceWhilePaused();

    HWND window_;
    bool copyThroughGdi_;
    HWND deviceWindow_ = nullptr;  // where the device draws when that is not the pane
    Microsoft::WRL::ComPtr<IDirect3D9> d3d_;
    Microsoft::WRL::ComPtr<IDirect3DDevice9> device_;
    D3DPRESENT_PARAMETERS params_{};
    std::unique_ptr<MonitorScene> scene_;
    std::vector<uint8_t> document_;
    LARGE_INTEGER frequency_{};
    LARGE_INTEGER started_{};
    bool playing_ = true;
    float pausedAt_ = 0.0f;  // the scene time kept while paused
    float offset_ = 0.0f;    // scene time = clock - offset while playing
    float sceneTime_ = 0.0f;
    uint64_t framesPresented_ = 0;
    bool framePending_ = false;
    const DS_SlideContainer* silenced_ = nullptr;  // the slide whose sounds a pause stopped
    std::optional<PictureMapping> mapping_;
    std::optional<size_t> shownSlide_;
    std::function<void(HDC)> overlay_;
};

}  // namespace maker
