/*
 * Builds what a sound test needs without a real document: a window for DirectSound, a resource
 * manager filled through its own stream reader, and sounds made from WAV bytes. ConstructorFor
 * installs the manager as the current one, and SoundFor then turns the constructor into a render
 * object, so the two are called in that order. TearDown withdraws the manager before it is
 * destroyed.
 */
#include "SoundFixture.h"

#include "document/ClassHeader.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "sound/SoundSystem.h"

namespace soundtest {

HWND SoundWindow() {
    static HWND window = CreateWindowExW(0, L"STATIC", L"sound tests", WS_OVERLAPPED, 0, 0, 64, 64, nullptr,
                                         nullptr, GetModuleHandleW(nullptr), nullptr);
    return window;
}

std::unique_ptr<DS_DocResManager> ManagerWithFile(const std::wstring& path, const Bytes& bytes) {
    // The fields have to be written in the order in which ReadBody takes them.
    DS_IOF_W writer;
    writer.WriteInt(0);  // no pictures
    writer.WriteInt(0);  // no delays
    writer.WriteInt(1);  // one other file
    writer.WriteString(path);
    writer.WriteInt64(1);
    writer.WriteInt(1);
    ResourceRecord record;
    record.path = path;
    record.size = static_cast<int32_t>(bytes.size());
    // An empty file still gets its record, only without data.
    if (!bytes.empty()) {
        record.data = RecordBytes::CopyOf(bytes.data(), bytes.size());
    }
    writer.WriteRecord(record);
    auto manager = std::make_unique<DS_DocResManager>(nullptr);
    ResourceBuffer buffer(writer.Bytes().data(), writer.Bytes().size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    manager->ReadBody(stream, 2);
    return manager;
}

void SoundFixture::SetUp() {
    ASSERT_NE(nullptr, SoundWindow());
    ASSERT_TRUE(CreateSoundSystem(SoundWindow())) << "DirectSound with the ALSA file sink";
}

void SoundFixture::TearDown() {
    SetCurrentResManager(nullptr);
    manager_.reset();
}

std::unique_ptr<DS_WAV_Constructor> SoundFixture::ConstructorFor(const Bytes& file, uint32_t volume, uint32_t pan) {
    // Replaces the manager of an earlier call, so only the latest file can be found.
    manager_ = ManagerWithFile(L"C:\\sounds\\test.wav", file);
    SetCurrentResManager(manager_.get());
    auto constructor = std::make_unique<DS_WAV_Constructor>();
    constructor->WavLink().Assign(LinkKey{L"C:\\sounds\\test.wav", 1});
    constructor->Volume().Set(volume);
    constructor->Pan().Set(pan);
    constructor->SetName(L"test.wav");
    return constructor;
}

std::unique_ptr<DS_Sound> SoundFixture::SoundFor(const DS_WAV_Constructor& constructor) {
    std::unique_ptr<DS_ABObj> object = constructor.CreateRenderObject();
    auto* sound = dynamic_cast<DS_Sound*>(object.get());
    if (!sound) return nullptr;
    // Ownership moves only after the cast succeeded; otherwise object still deletes what it holds.
    object.release();
    return std::unique_ptr<DS_Sound>(sound);
}

Bytes LoudWave(float seconds) {
    return MakeWave({1, 2, 44100, 16, 16}, SquareWave(44100, 2, seconds, 440.0f, 0.8f));
}

}  // namespace soundtest
