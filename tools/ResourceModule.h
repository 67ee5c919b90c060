#pragma once
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace gwpack {

// A resource module (common_res.dll) opened as data only: its resources can be copied, nothing
// of it runs, and a module of the other architecture works as well.
class ResourceModule {
public:
    explicit ResourceModule(const std::filesystem::path& path);

    bool Loaded() const { return module_ != nullptr; }
    const std::filesystem::path& Path() const { return path_; }

    // The bytes of the resource of the given type and numeric id, or nothing when absent.
    std::optional<std::vector<uint8_t>> Bytes(const wchar_t* type, int32_t id) const;

private:
    struct Unload {
        void operator()(HMODULE module) const { FreeLibrary(module); }
    };

    std::filesystem::path path_;
    std::unique_ptr<std::remove_pointer_t<HMODULE>, Unload> module_;
};

}  // namespace gwpack
