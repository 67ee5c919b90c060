#pragma once
#include <string>

namespace gwpack {

// UTF-8 (scene descriptions, messages) <-> UTF-16 (documents, Windows). Invalid UTF-8 throws
// std::invalid_argument; the callers turn that into a message naming the field.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);

}  // namespace gwpack
