/*
 * Orders link keys, tells what kind of resource they designate, hands out run-time stamps, and
 * converts GUIDs to and from braced text. KindOf decides by the path alone, through IsModulePath;
 * the stamp plays no part. GuidFromString checks length and punctuation before Hex and HexValue
 * take the digits, so it reads back what GuidToString prints. The only state kept between calls is
 * the run-time counter.
 */
#include "document/LinkKey.h"

#include <cwchar>
#include <cwctype>

bool operator<(const LinkKey& a, const LinkKey& b) {
    if (const int byPath = a.path.compare(b.path); byPath != 0) return byPath < 0;
    // Signed high half, then unsigned low half, gives the order of the whole signed stamps: -1
    // splits into -1 and 0xFFFFFFFF and sorts before 0.
    const auto highA = static_cast<int32_t>(static_cast<uint64_t>(a.stamp) >> 32);
    const auto highB = static_cast<int32_t>(static_cast<uint64_t>(b.stamp) >> 32);
    if (highA != highB) return highA < highB;
    return static_cast<uint32_t>(a.stamp) < static_cast<uint32_t>(b.stamp);
}

bool IsModulePath(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    // The extension must be the dot plus three characters: "a.dll" has size 5 and its dot at 1,
    // leaving 4.
    if (dot == std::wstring::npos || path.size() - dot != 4) return false;
    std::wstring ext = path.substr(dot);
    for (wchar_t& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    return ext == L".dll";
}

LinkKind KindOf(const LinkKey& key) {
    if (key.path.empty()) return LinkKind::OwnResource;
    return IsModulePath(key.path) ? LinkKind::ModuleResource : LinkKind::File;
}

int64_t NextRunTimeStamp() {
    static int64_t counter = 0;
    return counter++;
}

std::wstring GuidToString(const GUID& g) {
    // 38 characters plus the terminating zero.
    wchar_t text[39];
    std::swprintf(text, 39, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                  g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

namespace {

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[at]; false when one is not a hex digit.
bool Hex(const std::wstring& text, size_t at, int digits, uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        // No bounds check here: the caller has fixed the length at 38, and its last read ends at
        // index 36.
        const int v = HexValue(text[at + i]);
        if (v < 0) return false;
        value = value * 16 + static_cast<uint64_t>(v);
    }
    return true;
}

}  // namespace

std::optional<GUID> GuidFromString(const std::wstring& text) {
    if (text.size() != 38 || text[0] != L'{' || text[37] != L'}' || text[9] != L'-' ||
        text[14] != L'-' || text[19] != L'-' || text[24] != L'-')
        return std::nullopt;
    GUID g{};
    uint64_t v = 0;
    if (!Hex(text, 1, 8, v)) return std::nullopt;
    g.Data1 = static_cast<unsigned long>(v);
    if (!Hex(text, 10, 4, v)) return std::nullopt;
    g.Data2 = static_cast<unsigned short>(v);
    if (!Hex(text, 15, 4, v)) return std::nullopt;
    g.Data3 = static_cast<unsigned short>(v);
    // The jump from 22 to 25 steps over the hyphen at 24.
    const size_t bytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!Hex(text, bytePositions[i], 2, v)) return std::nullopt;
        g.Data4[i] = static_cast<unsigned char>(v);
    }
    return g;
}
