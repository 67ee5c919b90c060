/*
 * Converts in two passes: the first call to Windows only measures, the second fills a string of
 * exactly that length. Lengths are passed explicitly, so no terminator is counted and embedded
 * nulls survive.
 */
#include "tools/WideText.h"

#include <windows.h>

#include <limits>
#include <stdexcept>

namespace gwpack {

std::wstring WideFromUtf8(const std::string& text) {
    // Windows reports zero-length input as an error, so without this an empty text would be
    // rejected as invalid UTF-8.
    if (text.empty()) return {};
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        throw std::invalid_argument("text too long");
    }
    const int inLength = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), inLength, nullptr, 0);
    if (length <= 0) throw std::invalid_argument("text is not valid UTF-8");
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), inLength, wide.data(), length);
    return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
    if (text.empty()) return {};
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return "(text too long)";
    const int inLength = static_cast<int>(text.size());
    // With flags 0, a lone surrogate becomes a replacement character instead of an error.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), inLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), inLength, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

}  // namespace gwpack
