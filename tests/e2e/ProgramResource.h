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

// Writes `to` as a copy of the program `from` that lacks one resource (every language of it):
// the copy's resources are written anew from the original's, all but that one. False when the
// original is missing, has no such resource, or the copy cannot be written.
bool CopyProgramWithoutResource(const std::wstring& from, const std::wstring& to, const wchar_t* type, WORD id);

}  // namespace e2e
