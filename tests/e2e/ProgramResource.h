#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// The bytes of a resource of a program file on disk (read as data, never run); empty when the
// file or the resource is missing.
std::vector<uint8_t> ProgramResourceBytes(const std::wstring& program, const wchar_t* type, WORD id);

// Replaces the bytes of an existing resource of a program file, in whatever language the file
// carries it. False when the resource is missing or the file cannot be updated.
bool ReplaceProgramResource(const std::wstring& program, const wchar_t* type, WORD id,
                            const std::vector<uint8_t>& bytes);

}  // namespace e2e
