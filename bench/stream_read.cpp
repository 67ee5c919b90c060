// Reading a scene document whose bulk is embedded files, against a plain copy of the same
// bytes. The document (about 20 MB: a small slide-show section, then a resource table of
// records) is loaded through the document loader over a memory block, which copies every
// record's bytes into a new array; the baseline copies the whole block into a new array of its
// size, since fresh memory (and its first-touch cost) is what any reader that keeps the files
// must fill. Both run in the same process, alternately, several times; min and median of each
// are printed, and the last line is the ratio of the medians. A copy into one reused, already
// touched buffer is printed too, for scale: it shows the bare copying cost alone.
//
// Usage: stream_read.exe [runs]   (default 15)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/DocumentLoader.h"
#include "document/StreamWriter.h"

namespace {

class BenchShow {
public:
    static constexpr const wchar_t* kClassName = L"DS_SlideShow_Light";
    static constexpr int32_t kCurrentVersion = 1;
    std::vector<std::wstring> names;
    std::vector<float> times;
    template <class V>
    void Fields(V& v) {
        v(L"Names", names);
        v(L"Times", times);
    }
};

struct BenchEntry {
    std::wstring path;
    int64_t stamp = 0;
    std::vector<ResourceRecord> records;
    template <class V>
    void Fields(V& v) {
        v(L"Path", path);
        v(L"Stamp", stamp);
        v(L"Records", records);
    }
    void Read(DS_IOF_Virtual& s) {
        gw::FieldReader r(s, 1);
        Fields(r);
    }
    void Write(DS_IOF_Virtual& s) const {
        gw::FieldWriter w(s);
        const_cast<BenchEntry*>(this)->Fields(w);
    }
};

class BenchResources {
public:
    static constexpr const wchar_t* kClassName = L"DS_DocResManager";
    static constexpr int32_t kCurrentVersion = 3;
    std::vector<BenchEntry> entries;
    template <class V>
    void Fields(V& v) {
        v(L"Entries", entries);
    }
};

std::vector<uint8_t> BuildDocument(size_t targetBytes) {
    BenchShow show;
    for (int i = 0; i < 200; ++i) {
        show.names.push_back(L"Object " + std::to_wstring(i));
        show.times.push_back(i * 0.5f);
    }
    BenchResources resources;
    // Files of the sizes a scene embeds: large pictures, medium sounds, small effect sources.
    const size_t sizes[] = {1 << 20, 300 << 10, 64 << 10, 6 << 10};
    size_t total = 0;
    uint8_t fill = 0;
    for (int n = 0; total < targetBytes; ++n) {
        BenchEntry entry;
        entry.path = L"C:\\Scenes\\files\\file" + std::to_wstring(n) + L".png";
        entry.stamp = n;
        ResourceRecord record;
        record.size = static_cast<int32_t>(sizes[n % 4]);
        auto bytes = std::make_unique<uint8_t[]>(static_cast<size_t>(record.size));
        for (int32_t k = 0; k < record.size; k += 97) bytes[k] = fill++;
        record.data = std::move(bytes);
        record.path = entry.path;
        total += static_cast<size_t>(record.size);
        entry.records.push_back(std::move(record));
        resources.entries.push_back(std::move(entry));
    }
    DS_IOF_W writer;
    writer.WriteString(L"QRT v 4.0.0");
    gw::WriteSection(show, writer);
    gw::WriteSection(resources, writer);
    return writer.TakeBytes();
}

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Stats {
    double min, median;
};

Stats Summarise(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    return {samples.front(), median};
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    const std::vector<uint8_t> document = BuildDocument(20u << 20);
    std::printf("document: %zu bytes\n", document.size());

    std::vector<double> streamTimes, copyTimes, warmTimes;
    unsigned checksum = 0;
    auto warm = std::make_unique<uint8_t[]>(document.size());
    for (int run = 0; run < runs + 1; ++run) {
        const auto streamStart = Clock::now();
        {
            auto loaded = LoadDocument<BenchShow, BenchResources>(document.data(), document.size());
            for (const auto& entry : loaded.resources->entries) checksum += entry.records[0].data[entry.records[0].size - 1];
        }
        const auto streamEnd = Clock::now();
        {
            auto copy = std::make_unique_for_overwrite<uint8_t[]>(document.size());
            std::memcpy(copy.get(), document.data(), document.size());
            checksum += copy[document.size() - 1] + copy[document.size() / 2];
        }
        const auto copyEnd = Clock::now();
        std::memcpy(warm.get(), document.data(), document.size());
        checksum += warm[document.size() / 3];
        const auto warmEnd = Clock::now();
        if (run == 0) continue;  // warm-up: first touches of the heap
        streamTimes.push_back(Milliseconds(streamEnd - streamStart));
        copyTimes.push_back(Milliseconds(copyEnd - streamEnd));
        warmTimes.push_back(Milliseconds(warmEnd - copyEnd));
    }
    const Stats stream = Summarise(streamTimes);
    const Stats copy = Summarise(copyTimes);
    const Stats warmCopy = Summarise(warmTimes);
    std::printf("runs: %d (checksum %u)\n", runs, checksum);
    std::printf("stream read: min %.3f ms, median %.3f ms\n", stream.min, stream.median);
    std::printf("memcpy:      min %.3f ms, median %.3f ms\n", copy.min, copy.median);
    std::printf("memcpy into a reused buffer (for scale): min %.3f ms, median %.3f ms\n", warmCopy.min,
                warmCopy.median);
    std::printf("stream/memcpy ratio: %.2f\n", stream.median / copy.median);
    return 0;
}
