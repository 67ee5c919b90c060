#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

// The identity of a file link and the key of the resource manager's tables: a path (a file, a
// resource module's file name, or empty for the program itself) and a 64-bit stamp (a file's
// modification time, a resource id, or a run-time counter value).
struct LinkKey {
    std::wstring path;
    int64_t stamp = 0;

    // Paths compare code unit by code unit (letter case counts).
    bool operator==(const LinkKey& other) const = default;
};

// Path first (UTF-16 code units), then the stamp's high 32 bits as a signed number, then its low
// 32 bits as an unsigned number.
bool operator<(const LinkKey& a, const LinkKey& b);

// True when the path names a resource module: its part from the last "." on is ".dll" in any
// letter case.
bool IsModulePath(const std::wstring& path);

// What a key designates.
enum class LinkKind { File, ModuleResource, OwnResource };
LinkKind KindOf(const LinkKey& key);

// The next value of the process-wide counter that names records added at run time (and links
// made from records without an id). Starts at 0.
int64_t NextRunTimeStamp();

// GUIDs as map keys: ordered by their 16 bytes.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

// The 38-character braced form, {01234567-89AB-CDEF-0123-456789ABCDEF}, upper-case hex.
std::wstring GuidToString(const GUID& guid);
// Parses the braced form (hex digits in either case); anything else gives no GUID.
std::optional<GUID> GuidFromString(const std::wstring& text);
