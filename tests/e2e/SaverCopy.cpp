/*
 * Gives a test a scratch folder tied to the life of an object, finds files of the source tree from
 * the path this source was compiled under, and runs the packer. The packer comes from the build
 * folder, as do the player and the common resources passed to it.
 */
#include "tests/e2e/SaverCopy.h"

#include <algorithm>
#include <atomic>

namespace e2e {

TemporaryFolder::TemporaryFolder() {
    static std::atomic<unsigned> counter{0};
    wchar_t base[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, base);
    if (length == 0 || length >= MAX_PATH) return;
    // Wine reuses process ids from run to run, and a folder that an earlier, killed run left
    // behind keeps its name: take the next free one.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::wstring path = std::wstring(base) + L"gw-e2e-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(counter++);
        // The path is kept only for a folder created here, so the destructor never empties one
        // that was already there.
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            path_ = path;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) return;
    }
}

TemporaryFolder::~TemporaryFolder() {
    if (path_.empty()) return;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // The directory check also passes over the entries . and .. that the search returns.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(File(found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(path_.c_str());
}

std::wstring FixturePath(const std::wstring& name) {
    std::string source = __FILE__;
    source = source.substr(0, source.find_last_of("/\\") + 1) + "../fixtures/e2e/";
    std::wstring path(source.begin(), source.end());
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path + name;
}

// Three steps up lead from tests\fixtures\e2e to the root of the source tree.
std::wstring ScenePath(const std::wstring& name) { return FixturePath(L"") + L"..\\..\\..\\scenes\\" + name; }

std::optional<FinishedRun> PackSaver(const std::wstring& sceneDescription, const std::wstring& output) {
    const std::wstring folder = BuildFolder();
    return RunToEnd(folder + L"\\gwpack.exe", L"\"" + sceneDescription + L"\" \"" + output + L"\" --player \"" +
                                                  folder + L"\\Glimmerwick.scr\" --common-res \"" + folder +
                                                  L"\\common_res.dll\"");
}

}  // namespace e2e
