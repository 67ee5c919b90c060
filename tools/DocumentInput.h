#pragma once
// Scene documents as the packer's readers receive them: from a screen saver (any program or
// module that carries resource "DDS" 107) or from a bare document file, read with the player's
// own bounded readers, with every problem named by its byte offset in the document.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/JsonDescription.h"
#include "tools/PackError.h"

class DS_SlideShow_Light;

namespace gwpack {

// A document that cannot be read: what is wrong, and where (the offset in the document's bytes,
// or in the input file when there is no document yet).
class DocumentReadError : public PackError {
public:
    DocumentReadError(const std::string& message, uint64_t offset) : PackError(message), offset_(offset) {}
    uint64_t Offset() const { return offset_; }

private:
    uint64_t offset_;
};

// A class section found at an older (or newer) layout than the one this build writes.
struct StoredClassVersion {
    std::wstring className;
    int32_t stored = 0;
    int32_t current = 0;
    size_t count = 0;           // sections of this class and version
    uint64_t firstOffset = 0;   // where the first of them starts
};

struct ReadSceneDocument {
    std::wstring header;
    std::unique_ptr<DS_SlideShow_Light> show;
    int32_t resourceVersion = 0;
    StoredResources resources;
    std::vector<StoredClassVersion> otherVersions;
    uint64_t size = 0;           // of the document
    uint64_t endOfDocument = 0;  // where the resource manager's section ends (bytes after it are ignored)

    ReadSceneDocument();
    ~ReadSceneDocument();
    ReadSceneDocument(ReadSceneDocument&&) noexcept;
    ReadSceneDocument& operator=(ReadSceneDocument&&) noexcept;
};

// The document bytes of an input file: resource "DDS" 107 of a program or module (a file that
// starts as a Windows program does), else the whole file. Throws DocumentReadError.
std::vector<uint8_t> DocumentBytesOf(const std::filesystem::path& input);

// Reads a whole document as the player does, keeping what a description needs. Throws
// DocumentReadError naming the first problem and its offset.
ReadSceneDocument ReadDocumentBytes(const std::vector<uint8_t>& bytes);

// The lines that say which classes were stored at another layout than the current one.
std::vector<std::string> VersionLines(const ReadSceneDocument& document);

// Current versions of every section the packer's classes hold (bases and parts included).
const std::map<std::string, int32_t>& KnownSectionVersions();

}  // namespace gwpack
