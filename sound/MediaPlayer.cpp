#include "sound/MediaPlayer.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UINT kNotificationMessage = WM_APP;

}  // namespace

LONG PlayerVolumeFor(uint32_t volume, bool muted) {
    if (muted) return -10000;
    const int32_t clamped = static_cast<int32_t>(std::min<uint32_t>(volume, 100));
    // The single-precision factor is part of the mapping: it decides where odd volumes round.
    return static_cast<LONG>(static_cast<float>((clamped - 100) * 100) * 0.4f);
}

MediaPlayer::~MediaPlayer() { Release(); }

MediaPlayer& MediaPlayer::Process() {
    static MediaPlayer player;
    return player;
}

bool MediaPlayer::Create(HWND notificationWindow) {
    if (graph_) return true;
    if (!comInitialized_) {
        const HRESULT initialized = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // S_FALSE still counts as a use of COM that Release has to balance. A thread already in
        // the multithreaded apartment can create the graph as well, but that use is not ours.
        if (SUCCEEDED(initialized)) comInitialized_ = true;
        else if (initialized != RPC_E_CHANGED_MODE) return false;
    }
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
                                IID_PPV_ARGS(graph_.GetAddressOf()))))
        return false;
    if (FAILED(graph_.As(&control_))) return false;
    if (FAILED(graph_.As(&seeking_))) return false;
    // MinGW's headers give these two no __uuidof, so they are asked for by their IIDs.
    if (FAILED(graph_->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(events_.GetAddressOf())))) return false;
    if (FAILED(graph_->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(audio_.GetAddressOf())))) return false;
    return SUCCEEDED(events_->SetNotifyWindow(reinterpret_cast<OAHWND>(notificationWindow), kNotificationMessage, 0));
}

void MediaPlayer::RequestCreation(HWND notificationWindow) {
    if (graph_) return;
    creationRequested_ = true;
    requestedWindow_ = notificationWindow;
}

void MediaPlayer::CreateIfRequested() {
    if (!creationRequested_) return;
    creationRequested_ = false;
    Create(requestedWindow_);
}

void MediaPlayer::PlayAudioFile(const std::wstring& path) {
    if (PlayThroughSourceFilter(path)) return;
    PlayByRenderingFile(path);
}

bool MediaPlayer::PlayThroughSourceFilter(const std::wstring& path) {
    if (!graph_ || !control_) return false;
    Microsoft::WRL::ComPtr<IBaseFilter> source;
    if (FAILED(graph_->AddSourceFilter(path.c_str(), path.c_str(), source.GetAddressOf())) || !source) return false;
    Microsoft::WRL::ComPtr<IPin> output;
    if (FAILED(source->FindPin(L"Output", output.GetAddressOf())) || !output) {
        graph_->RemoveFilter(source.Get());
        return false;
    }
    control_->Stop();
    // The previous file's source, parser and renderer go with their connections. Kept, they
    // would pile up one chain per played file (each holding its file open) for as long as the
    // playlist loops, and an idle renderer left in the graph can hold back the completion event.
    RemoveFiltersExcept(source.Get());
    if (FAILED(graph_->Render(output.Get()))) return false;
    SeekToStart();
    RunUnlessPaused();
    return true;
}

void MediaPlayer::RemoveFiltersExcept(IBaseFilter* keep) {
    Microsoft::WRL::ComPtr<IEnumFilters> enumerator;
    if (FAILED(graph_->EnumFilters(enumerator.GetAddressOf())) || !enumerator) return;
    // Collected first: removing filters while enumerating invalidates the enumerator.
    std::vector<Microsoft::WRL::ComPtr<IBaseFilter>> filters;
    for (;;) {
        Microsoft::WRL::ComPtr<IBaseFilter> filter;
        if (enumerator->Next(1, filter.GetAddressOf(), nullptr) != S_OK) break;
        filters.push_back(filter);
    }
    for (const auto& filter : filters) {
        if (filter.Get() != keep) graph_->RemoveFilter(filter.Get());
    }
}

void MediaPlayer::PlayByRenderingFile(const std::wstring& path) {
    if (control_) control_->Stop();
    if (!graph_) return;
    if (FAILED(graph_->RenderFile(path.c_str(), nullptr))) return;
    RunUnlessPaused();
}

void MediaPlayer::SeekToStart() {
    if (!seeking_) return;
    LONGLONG start = 0;
    seeking_->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
}

void MediaPlayer::SeekToStartAndRun() {
    SeekToStart();
    RunUnlessPaused();
}

void MediaPlayer::RunUnlessPaused() {
    if (!control_) return;
    // A file that ended just before the pause began may only be made ready: it plays on Resume.
    if (paused_) {
        control_->Pause();
    } else {
        control_->Run();
    }
}

void MediaPlayer::ApplyPlayerVolume() {
    const VolumeSetting setting = volumeSource_ ? volumeSource_() : VolumeSetting{};
    SetVolume(PlayerVolumeFor(setting.volume, setting.muted));
}

bool MediaPlayer::SetVolume(LONG hundredthsOfDecibel) {
    return audio_ && SUCCEEDED(audio_->put_Volume(hundredthsOfDecibel));
}

long MediaPlayer::FetchEvent() {
    if (!events_) return -1;
    long code = 0;
    LONG_PTR first = 0, second = 0;
    if (events_->GetEvent(&code, &first, &second, 0) != S_OK) return -1;
    events_->FreeEventParams(code, first, second);
    return code;
}

void MediaPlayer::Pause() {
    if (paused_ || !control_) return;
    OAFilterState state = State_Stopped;
    // A state change still under way reports VFW_S_STATE_INTERMEDIATE with the state it heads for.
    if (FAILED(control_->GetState(0, &state)) || state != State_Running) return;
    control_->Pause();
    paused_ = true;
}

void MediaPlayer::Resume() {
    if (!paused_) return;
    paused_ = false;
    if (control_) control_->Run();
}

void MediaPlayer::Release() {
    paused_ = false;
    // Released for good: a request not yet carried out goes too.
    creationRequested_ = false;
    if (control_) control_->Stop();
    // The window must not hear of events from a graph that is going.
    if (events_) events_->SetNotifyWindow(0, 0, 0);
    audio_.Reset();
    events_.Reset();
    seeking_.Reset();
    control_.Reset();
    graph_.Reset();
    if (comInitialized_) {
        CoUninitialize();
        comInitialized_ = false;
    }
}
