#include "document/AudioFile.h"

#include <windows.h>

#include "document/FieldList.h"

#include <algorithm>
#include <vector>

void DS_AudioFile::Write(DS_IOF_Virtual& stream) const {
    gw::WriteSection(*this, stream);
}

std::wstring DS_AudioFile::SafeFileName(const std::wstring& storedName) {
    const size_t separator = storedName.find_last_of(L"\\/");
    std::wstring name = separator == std::wstring::npos ? storedName : storedName.substr(separator + 1);
    // Characters Windows refuses in names, or that change what a path means (a drive-relative
    // "C:name", alternate streams), make the name unusable.
    if (name.empty() || name.find_first_of(L":*?\"<>|") != std::wstring::npos) return {};
    for (wchar_t c : name)
        if (c < 32) return {};
    // Windows drops trailing dots and spaces, which turns "..", "." and ". ." into the folder.
    if (name.find_first_not_of(L". ") == std::wstring::npos) return {};
    if (name.back() == L'.' || name.back() == L' ') return {};
    return name;
}

namespace {

std::wstring TemporaryDirectory() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH) return {};
    std::wstring directory(buffer, length);
    if (directory.back() != L'\\') directory += L'\\';
    return directory;
}

// The full path of `name` inside `directory`, or empty when it would lie elsewhere.
std::wstring PathInside(const std::wstring& directory, const std::wstring& name) {
    const std::wstring joined = directory + name;
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(joined.c_str(), MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return {};
    const std::wstring resolved(full, length);
    if (resolved.size() <= directory.size() ||
        CompareStringOrdinal(resolved.c_str(), static_cast<int>(directory.size()), directory.c_str(),
                             static_cast<int>(directory.size()), TRUE) != CSTR_EQUAL ||
        resolved.find_first_of(L"\\/", directory.size()) != std::wstring::npos)
        return {};
    return resolved;
}

bool WriteWholeFile(const std::wstring& path, const uint8_t* data, size_t size) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = true;
    while (ok && size > 0) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
        DWORD written = 0;
        ok = WriteFile(file, data, chunk, &written, nullptr) && written == chunk;
        data += chunk;
        size -= chunk;
    }
    ok = CloseHandle(file) && ok;
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

// Sounds this process has put into the temporary directory. Every monitor reads its own copy of
// the document, so the same sound arrives once per monitor: it is written once, and later
// copies play the same file (rewriting it could fail, or cut off a player that holds it).
class WrittenSounds {
public:
    static WrittenSounds& Process() {
        static WrittenSounds sounds;
        return sounds;
    }

    // The file already written for these bytes under this stored name, if it is still there.
    std::wstring Find(const std::wstring& storedName, const uint8_t* data, size_t size) const {
        const uint64_t hash = Hash(data, size);
        for (const Entry& entry : entries_) {
            if (entry.size != size || entry.hash != hash || entry.storedName != storedName) continue;
            const DWORD attributes = GetFileAttributesW(entry.path.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return entry.path;
        }
        return {};
    }

    void Remember(const std::wstring& storedName, const uint8_t* data, size_t size, const std::wstring& path) {
        const uint64_t hash = Hash(data, size);
        for (Entry& entry : entries_) {
            if (entry.size == size && entry.hash == hash && entry.storedName == storedName) {
                entry.path = path;
                return;
            }
        }
        entries_.push_back({storedName, size, hash, path});
    }

private:
    struct Entry {
        std::wstring storedName;
        size_t size;
        uint64_t hash;
        std::wstring path;
    };

    // 64-bit FNV-1a over the bytes.
    static uint64_t Hash(const uint8_t* data, size_t size) {
        uint64_t hash = 14695981039346656037ull;
        for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
        return hash;
    }

    std::vector<Entry> entries_;
};

}  // namespace

bool DS_AudioFile::MakeAvailableOnDisk() {
    if (!HoldsBytes()) return true;
    const DWORD attributes = file_.name.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(file_.name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        file_.data.reset();
        file_.size = 0;
        return true;
    }
    const uint8_t* bytes = file_.data.get();
    const auto size = static_cast<size_t>(file_.size);
    WrittenSounds& written = WrittenSounds::Process();
    if (std::wstring earlier = written.Find(file_.name, bytes, size); !earlier.empty()) {
        file_.data.reset();
        file_.size = 0;
        file_.name = std::move(earlier);
        return true;
    }
    const std::wstring directory = TemporaryDirectory();
    if (directory.empty()) return false;
    std::wstring path;
    if (const std::wstring name = SafeFileName(file_.name); !name.empty()) path = PathInside(directory, name);
    if (path.empty()) {
        // No usable name of its own: a fresh unique file in the temporary directory.
        wchar_t unique[MAX_PATH];
        if (!GetTempFileNameW(directory.c_str(), L"gwa", 0, unique)) return false;
        path = unique;
    }
    if (!WriteWholeFile(path, bytes, size)) return false;
    written.Remember(file_.name, bytes, size, path);
    file_.data.reset();
    file_.size = 0;
    file_.name = path;
    return true;
}
