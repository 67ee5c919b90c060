#include "tests/document/SampleDocument.h"

#include "document/StreamWriter.h"

namespace sample {

using PlainLayerReader = IOF_Virtual_ReaderT_II<PlainLayer, Layer>;
using CodeLayerReader = IOF_Virtual_ReaderT_II<CodeLayer, Layer>;
using FlowReader = IOF_Virtual_ReaderT_II<Flow, Constructor>;
using SoundReader = IOF_Virtual_ReaderT_II<Sound, Constructor>;
using SlideReader = IOF_Virtual_ReaderT_II<Slide, Slide>;
using ButterflyReader = IOF_Virtual_ReaderT_II<Butterfly, Constructor>;
using ClockReader = IOF_Virtual_ReaderT_II<Clock, Constructor>;
using Objects3DIn2DReader = IOF_Virtual_ReaderT_II<Objects3DIn2D, Constructor>;

GW_REGISTER_READER_FACTORY(PlainLayerReader, PlainLayer::kClassName);
GW_REGISTER_READER_FACTORY(CodeLayerReader, CodeLayer::kClassName);
GW_REGISTER_READER_FACTORY(FlowReader, Flow::kClassName);
GW_REGISTER_READER_FACTORY(SoundReader, Sound::kClassName);
GW_REGISTER_READER_FACTORY(SlideReader, Slide::kClassName);
GW_REGISTER_READER_FACTORY(ButterflyReader, Butterfly::kClassName);
GW_REGISTER_READER_FACTORY(ClockReader, Clock::kClassName);
GW_REGISTER_READER_FACTORY(Objects3DIn2DReader, Objects3DIn2D::kClassName);

ResourceRecord MakeRecord(int32_t id, const std::wstring& module, size_t size, uint8_t seed, const std::wstring& path) {
    ResourceRecord record;
    record.id = id;
    record.module = module;
    record.path = path;
    record.size = static_cast<int32_t>(size);
    if (size > 0) {
        record.data = std::make_unique<uint8_t[]>(size);
        for (size_t i = 0; i < size; ++i) record.data[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return record;
}

std::vector<uint8_t> BuildDocument(size_t recordBytes, const std::wstring& header) {
    Show show;
    for (int s = 0; s < 2; ++s) {
        auto slide = std::make_shared<Slide>();
        slide->name.Store(L"Slide " + std::to_wstring(s + 1));
        slide->valueA.Store(5);
        if (s == 0) {
            auto layer = std::make_unique<CodeLayer>();
            layer->picture = MakeRecord(0, L"", recordBytes, 1, L"C:\\pictures\\forest.jpg");
            slide->layer = std::move(layer);
        } else {
            auto layer = std::make_unique<PlainLayer>();
            layer->picture = MakeRecord(40, L"common_res.dll", 0, 0, L"");
            slide->layer = std::move(layer);
        }
        for (int i = 0; i < 3; ++i) {
            auto flow = std::make_unique<Flow>();
            flow->name.Store(L"Flow " + std::to_wstring(i));
            flow->count.Store(10u * (i + 1));
            flow->frames.push_back(MakeRecord(0, L"", recordBytes / 2, uint8_t(i), L"BUFFER"));
            flow->mirrored = i == 1;
            slide->visuals.push_back(std::move(flow));
        }
        if (s == 1) {
            auto butterfly = std::make_unique<Butterfly>();
            butterfly->name.Store(L"Butterflies");
            slide->visuals.push_back(std::move(butterfly));
            auto clock = std::make_unique<Clock>();
            clock->name.Store(L"Clock");
            slide->visuals.push_back(std::move(clock));
            auto leaves = std::make_unique<Objects3DIn2D>();
            leaves->name.Store(L"Leaves");
            leaves->mesh = MakeRecord(0, L"", recordBytes / 2, 5, L"C:\\meshes\\leaf.x");
            leaves->texture = MakeRecord(0, L"", recordBytes / 2, 6, L"C:\\pictures\\leaf.png");
            slide->visuals.push_back(std::move(leaves));
        }
        auto sound = std::make_unique<Sound>();
        sound->name.Store(L"Birds");
        sound->wave.name = L"birds.wav";
        sound->wave.size = static_cast<int32_t>(recordBytes);
        sound->wave.data = std::make_unique<uint8_t[]>(recordBytes);
        slide->sounds.push_back(std::move(sound));
        show.slides.push_back(std::move(slide));
    }
    auto audio = std::make_shared<AudioFile>();
    audio->path = L"music.mp3";
    audio->stamp = 0x123456789ll;
    show.audio.push_back(audio);

    Resources resources;
    RecordEntry pictures{L"C:\\pictures\\forest.jpg", 7, {}};
    pictures.records.push_back(MakeRecord(0, L"", recordBytes, 9, L"C:\\pictures\\forest.jpg"));
    pictures.records.push_back(MakeRecord(0, L"", recordBytes, 11, L"C:\\pictures\\forest2.jpg"));
    resources.pictures.push_back(std::move(pictures));
    resources.delays.push_back({0.1f, 0.2f});
    RecordEntry module{L"common_res.dll", 40, {}};
    module.records.push_back(MakeRecord(40, L"common_res.dll", recordBytes, 3, L""));
    resources.files.push_back(std::move(module));
    ImageEntry image;
    image.guid = L"{01234567-89AB-CDEF-0123-456789ABCDEF}";
    image.name = L"painted";
    image.flag = 1;
    image.image.name = L"painted.png";
    image.image.size = 16;
    image.image.data = std::make_unique<uint8_t[]>(16);
    resources.images.push_back(std::move(image));

    DS_IOF_W writer;
    writer.WriteString(header);
    show.Write(writer);
    resources.Write(writer);
    return writer.TakeBytes();
}

}  // namespace sample
