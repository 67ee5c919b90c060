#pragma once
// What the program-level benchmarks share beside the measuring every benchmark has: running
// this benchmark again as a child process (a fresh process per measured run), the built player
// and common resources beside the benchmark, and a large generated scene with many embedded
// pictures.
#include "bench/support/Measuring.h"

#include <d3d9.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/JsonFields.h"

namespace gwbench {

// The folder of this program and the build folder above bench/ (where the player, the packer
// and common_res.dll are built).
std::filesystem::path ProgramFolder();
std::filesystem::path BuildFolder();
std::filesystem::path PlayerPath();        // Glimmerwick.scr
std::filesystem::path CommonModulePath();  // common_res.dll

// Runs this program again with `arguments`; its standard output when it ended with exit code
// 0 within the limit, else nothing.
std::optional<std::string> RunSelf(const std::wstring& arguments, DWORD limitMs = 180000);

// A folder of its own under the temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An uncompressed PNG (stored deflate blocks) of an evening sky over hills, its colours turned
// by `variant`: about 3 bytes per pixel whatever it shows, so a document's size is set by the
// picture sizes alone.
std::vector<uint8_t> EveningPicture(uint32_t width, uint32_t height, uint32_t variant);

// A copy of the player carrying a scene of `slides` slides, each over its own picture of
// width × height (about 3 × width × height bytes each) with a flow of fireflies: at 32 slides
// of 640 × 360 about 22 MB of document. Returns the copy's path inside `folder`.
std::filesystem::path MakeLargePictureSaver(const std::filesystem::path& folder, uint32_t slides, uint32_t width,
                                            uint32_t height);

// The bytes of the document a scene description packs to, with files named relative to
// `folder` and common pictures from common_res.dll. Throws what the packer throws.
std::vector<uint8_t> PackDescription(const gwpack::Json& description, const std::filesystem::path& folder);

// Whether the device has carried out everything asked of it so far (Direct3D may queue the work
// of a frame and present it later, as Wine does on a thread of its own): an event query issued
// now and waited for, ten seconds at most. False when the device has no such query or it never
// answers.
bool WaitUntilDeviceDone(IDirect3DDevice9* device);

// Writes `line` and ends this process at once with `code`: tearing the scene down is not part of
// what is measured. With a device, its queued work is finished first, so that the process does not
// go while Wine's drawing threads are in the middle of a frame.
[[noreturn]] void EndNow(const std::string& line, IDirect3DDevice9* device = nullptr, int code = 0);

}  // namespace gwbench
