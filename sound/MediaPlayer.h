#pragma once
#include <windows.h>
#include <dshow.h>
#include <wrl/client.h>

#include <cstdint>
#include <functional>
#include <string>

// What the background-audio playlist asks of a player. Kept apart from DirectShow so that the
// playlist's order can be checked without a filter graph.
class MediaPlayerControl {
public:
    virtual ~MediaPlayerControl() = default;
    // False before creation, after release, and when creation failed.
    virtual bool Exists() const = 0;
    virtual void PlayAudioFile(const std::wstring& path) = 0;
    // The stored volume and mute switch onto the player.
    virtual void ApplyPlayerVolume() = 0;
    // The loaded file from its start again, without reloading it.
    virtual void SeekToStartAndRun() = 0;
    // A player whose making was put off until something is to be played is made now; any other
    // player is ready as it is.
    virtual void CreateIfRequested() {}
};

// Player volume in hundredths of a decibel: silence (-10000) when muted, otherwise
// trunc((volume − 100) × 100 × 0.4f) with the volume clamped to 0..100 (100 → 0, 50 → −2000,
// 0 → −4000).
LONG PlayerVolumeFor(uint32_t volume, bool muted);

// The DirectShow filter graph that plays the slide show's background audio files. It posts
// WM_APP to its notification window whenever an event is pending; the window's owner fetches
// the events. Every interface is released by Release (the application does that when device
// resources go, and before it ends), never by a destructor at process exit, because the
// DirectShow libraries may be gone by then.
class MediaPlayer : public MediaPlayerControl {
public:
    struct VolumeSetting {
        uint32_t volume = 100;
        bool muted = false;
    };
    using VolumeSource = std::function<VolumeSetting()>;

    MediaPlayer() = default;
    ~MediaPlayer() override;
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // The process's player.
    static MediaPlayer& Process();

    // COM for this thread, the filter graph and its control, seeking, event and audio interfaces
    // in that order, then the notification. Stops at the first failure, keeping what was made.
    // Returns whether every step worked. Does nothing once a graph exists.
    bool Create(HWND notificationWindow);
    bool Exists() const override { return graph_ != nullptr; }
    // Create, put off until CreateIfRequested: a scene without background audio never pays for
    // COM and the filter graph, and one with it pays after its loading square showed.
    void RequestCreation(HWND notificationWindow);
    void CreateIfRequested() override;
    bool CreationRequested() const { return creationRequested_; }

    void PlayAudioFile(const std::wstring& path) override;
    void ApplyPlayerVolume() override;
    void SeekToStartAndRun() override;

    // Where ApplyPlayerVolume reads the user's values (the stored settings in the program).
    // Without one the player plays at full volume.
    void SetVolumeSource(VolumeSource source) { volumeSource_ = std::move(source); }
    bool SetVolume(LONG hundredthsOfDecibel);

    // Takes one pending event without waiting and frees its parameters. Returns its code, or
    // -1 when there is none or no player.
    long FetchEvent();

    // While nobody can see the saver: a running graph pauses where it is, and runs on from there
    // on Resume. Nothing happens to a graph that was not running.
    void Pause();
    void Resume();
    bool Paused() const { return paused_; }

    // Stops the graph and releases every interface (and this thread's COM use). The player
    // stays released: nothing creates it again.
    void Release();

    IGraphBuilder* Graph() const { return graph_.Get(); }
    IBasicAudio* Audio() const { return audio_.Get(); }
    IMediaControl* Control() const { return control_.Get(); }

private:
    // Source filter for path with its pin "Output" rendered: false when any of it is missing.
    bool PlayThroughSourceFilter(const std::wstring& path);
    // The graph's own way of building everything for the file.
    void PlayByRenderingFile(const std::wstring& path);
    // Every filter except keep leaves the graph, with its connections.
    void RemoveFiltersExcept(IBaseFilter* keep);
    void SeekToStart();
    void RunUnlessPaused();

    Microsoft::WRL::ComPtr<IGraphBuilder> graph_;
    Microsoft::WRL::ComPtr<IMediaControl> control_;
    Microsoft::WRL::ComPtr<IMediaSeeking> seeking_;
    Microsoft::WRL::ComPtr<IMediaEventEx> events_;
    Microsoft::WRL::ComPtr<IBasicAudio> audio_;
    VolumeSource volumeSource_;
    bool comInitialized_ = false;
    bool paused_ = false;
    bool creationRequested_ = false;
    HWND requestedWindow_ = nullptr;
};
