/*
 * Lets a benchmark measure fresh processes: RunSelf starts the same executable with other
 * arguments and collects its standard output through a pipe, and EndNow is the matching end in the
 * child, which flushes one line and exits with a code. The scene side works in a chain: generated
 * pictures go into a folder, a JSON description naming them is packed into document bytes, and
 * those bytes are stamped into a copy of the player. The pictures must be on disk before packing,
 * because the description refers to them only by file name. Paths to the player and the common
 * module are derived from where the running executable lies.
 */
#include "bench/support/BenchSupport.h"

#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/ComOwnership.h"
#include "scene/SlideShow.h"
#include "tools/SceneDocument.h"
#include "tools/ScreenSaverStamp.h"

namespace gwbench {

// The returned length bounds the string, so the path doesn't depend on a terminator in the buffer.
// For build/bench/startup.exe this gives build/bench, and BuildFolder then gives build.
std::filesystem::path ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(std::wstring(path, length)).parent_path();
}

std::filesystem::path BuildFolder() { return ProgramFolder().parent_path(); }
std::filesystem::path PlayerPath() { return BuildFolder() / L"Glimmerwick.scr"; }
std::filesystem::path CommonModulePath() { return BuildFolder() / L"common_res.dll"; }

std::optional<std::string> RunSelf(const std::wstring& arguments, DWORD limitMs) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return std::nullopt;
    // Both ends were created inheritable; the child needs only the write end, so the read end is
    // taken out of inheritance.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    // The program path is quoted because it may hold spaces. The arguments are appended as they
    // are, so a caller quotes its own paths.
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line, hence the mutable buffer. Handle inheritance
    // must be on for the child to receive the pipe's write end.
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                        &startup, &process);
    // The parent's copy of the write end has to go before reading: while it stays open, ReadFile
    // would not report the end of the pipe after the child has gone.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return std::nullopt;
    }
    std::string output;
    char buffer[4096];
    DWORD got = 0;
    // The child writes a few lines and ends; the pipe closes with it.
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0) output.append(buffer, got);
    CloseHandle(readEnd);
    // The pipe can close slightly before the process has fully ended, so the exit code is read
    // only after this wait succeeds.
    const DWORD waited = WaitForSingleObject(process.hProcess, limitMs);
    // Starting at 1 makes a child that had to be terminated count as failed, and its output is
    // then dropped like that of any nonzero exit.
    DWORD exitCode = 1;
    if (waited == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &exitCode);
    } else {
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    if (exitCode != 0) return std::nullopt;
    return output;
}

ScratchFolder::ScratchFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path_ = std::filesystem::path(temp) / (L"gwbench-" + std::to_wstring(GetCurrentProcessId()));
    std::error_code ignored;
    // Process ids are reused, so a folder left by an earlier process with the same id is cleared
    // first. A failure here is ignored, while create_directories throws if it fails.
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {

// Table-driven CRC-32 in the bit-reflected form, as PNG chunks need. The complement on entry and
// exit cancel between calls, so passing an earlier result as crc continues over further data.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        made = true;
    }
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The length field counts the body alone, but the checksum covers the four type bytes as well, so
// the two are joined before it is computed.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    PutBigEndian(out, static_cast<uint32_t>(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutBigEndian(out, Crc32(typed.data(), typed.size()));
}

// Clamping comes before the cast because the sun's glow can push a channel past 255, and
// converting an out-of-range double to uint8_t is undefined.
uint8_t Channel(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

}  // namespace

std::vector<uint8_t> EveningPicture(uint32_t width, uint32_t height, uint32_t variant) {
    // Rows of filter byte 0 and RGB: a sky from deep blue to a warm horizon whose hue turns
    // with the variant, two rolling hill lines in darker shades below it.
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    // Multiples of this fraction spread evenly round the circle, so neighbouring variants get
    // clearly different hues: variant 1 is 0.62 of a turn, variant 2 wraps to 0.24.
    const double turn = 0.61803398875 * variant;
    const double warmR = 200 + 55 * std::sin(turn * 6.283), warmG = 110 + 60 * std::sin(turn * 6.283 + 2.1),
                 warmB = 90 + 70 * std::sin(turn * 6.283 + 4.2);
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const double v = static_cast<double>(y) / height;
        for (uint32_t x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            // The sines keep this line between 0.54 and 0.70 of the height, so the division by it
            // below can't meet zero.
            const double farLine = 0.62 + 0.05 * std::sin(u * 7.0 + turn * 3.0) + 0.03 * std::sin(u * 19.0 + turn);
            const double nearLine = 0.78 + 0.07 * std::sin(u * 4.0 - turn * 2.0) + 0.02 * std::sin(u * 23.0);
            double r, g, b;
            // The near hill is tested first, so it covers the far one wherever the two lines
            // cross.
            if (v > nearLine) {
                r = 18 + 20 * (v - nearLine), g = 22 + 30 * (v - nearLine), b = 30;
            } else if (v > farLine) {
                r = 45, g = 50, b = 75;
            } else {
                const double s = v / farLine;
                r = 20 + (warmR - 20) * s * s;
                g = 24 + (warmG - 24) * s * s;
                b = 70 + (warmB - 70) * s;
                // a low sun near the horizon
                const double dx = u - 0.3 - 0.4 * std::fmod(turn, 1.0), dy = v - farLine + 0.04;
                const double glow = std::exp(-(dx * dx * 40 + dy * dy * 120));
                r += 80 * glow, g += 60 * glow, b += 20 * glow;
            }
            raw.push_back(Channel(r));
            raw.push_back(Channel(g));
            raw.push_back(Channel(b));
        }
    }
    // zlib stream of stored blocks, then its Adler-32.
    std::vector<uint8_t> z = {0x78, 0x01};
    // The test for at == 0 lets an empty image still produce one final, empty block. At 640 × 360
    // there are 360 × 1921 = 691560 raw bytes, giving ten full blocks of 65535 and a last one of
    // 36210.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t length = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + length == raw.size();
        // Bit 0 marks the final block and the zero type bits mean stored. The length follows low
        // byte first, then its complement: a full block has FF FF 00 00.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(length));
        z.push_back(static_cast<uint8_t>(length >> 8));
        z.push_back(static_cast<uint8_t>(~length));
        z.push_back(static_cast<uint8_t>(~length >> 8));
        z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + length));
        at += length;
        if (last) break;
    }
    // The checksum runs over the raw rows, not over the block headers added around them.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter set, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", z);
    PutChunk(png, "IEND", {});
    return png;
}

namespace {

std::vector<uint8_t> PackScene(const std::filesystem::path& folder, const std::string& json) {
    const std::filesystem::path description = folder / L"scene.json";
    {
        // The inner scope closes the stream, so the description is completely written before
        // ParseSceneFile opens it.
        std::ofstream out(description, std::ios::binary);
        out << json;
    }
    return gwpack::PackDocument<DS_SlideShow_Light>(
        gwpack::ParseSceneFile(description),
        {.fileLabel = "scene.json", .sceneFolder = folder, .commonModule = CommonModulePath()});
}

}  // namespace

std::filesystem::path MakeLargePictureSaver(const std::filesystem::path& folder, uint32_t slides, uint32_t width,
                                            uint32_t height) {
    std::ostringstream json;
    json << "{\"Slides\": [";
    for (uint32_t i = 0; i < slides; ++i) {
        const std::wstring name = L"evening" + std::to_wstring(i) + L".png";
        const std::vector<uint8_t> picture = EveningPicture(width, height, i);
        // The temporary stream closes at the end of this statement, so each picture is complete on
        // disk before PackScene needs it.
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
        json << (i ? "," : "") << "{\"Name\": \"Evening " << i << "\", \"FadeIn\": 1, \"Display\": 8, \"FadeOut\": 1,"
             << "\"Layer\": {\"Class\": \"DS_2D_Light\", \"Picture\": \"evening" << i << ".png\"},"
             << "\"Visuals\": [{\"Class\": \"DS_FlowConstructor\", \"Name\": \"Fireflies\", \"Count\": 60,"
             << " \"SpriteSize\": 24, \"Blend\": 1, \"Colour\": \"#FFE48A\", \"Direction\": 80, \"FlowSpeed\": 18,"
             << " \"Picture\": {\"Common\": 202}}]}";
    }
    json << "]}";
    const std::vector<uint8_t> document = PackScene(folder, json.str());
    const std::filesystem::path saver = folder / L"LargePictures.scr";
    gwpack::StampScreenSaver(PlayerPath(), saver, document);
    return saver;
}

// Packs with the same settings as PackScene, but from a description already in memory, so no
// scene.json is written.
std::vector<uint8_t> PackDescription(const gwpack::Json& description, const std::filesystem::path& folder) {
    return gwpack::PackDocument<DS_SlideShow_Light>(
        description, {.fileLabel = "scene", .sceneFolder = folder, .commonModule = CommonModulePath()});
}

bool WaitUntilDeviceDone(IDirect3DDevice9* device) {
    Microsoft::WRL::ComPtr<IDirect3DQuery9> query;
    if (!device || FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, query.GetAddressOf())) ||
        FAILED(query->Issue(D3DISSUE_END)))
        return false;
    const ULONGLONG limit = GetTickCount64() + 10000;
    for (;;) {
        // The flush flag pushes queued commands to the device; without it the query itself could
        // stay in the queue while this loop polls. S_FALSE means not finished yet, and a failure
        // such as a lost device ends the wait.
        const HRESULT answer = query->GetData(nullptr, 0, D3DGETDATA_FLUSH);
        if (answer == S_OK) return true;
        if (FAILED(answer) || GetTickCount64() > limit) return false;
        Sleep(0);
    }
}

void EndNow(const std::string& line, IDirect3DDevice9* device, int code) {
    std::fputs(line.c_str(), stdout);
    // TerminateProcess doesn't flush C runtime buffers, so without this the line would be lost
    // when stdout is a pipe. No destructors run either.
    std::fflush(stdout);
    if (device) WaitUntilDeviceDone(device);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
    // Not reached once the process is terminated; it keeps the [[noreturn]] promise, since
    // TerminateProcess is an ordinary returning function to the compiler.
    std::abort();
}

}  // namespace gwbench
