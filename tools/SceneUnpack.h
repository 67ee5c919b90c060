#pragma once
// The packer's other direction on whole inputs: a screen saver (or a bare document) becomes a
// folder with a scene description and its media, and an old screen saver's scene moves into a
// copy of this player.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/DocumentInput.h"
#include "tools/JsonDescription.h"

namespace gwpack {

struct UnpackedScene {
    Json description;            // with its "Document" member
    MediaCollection media;       // the embedded files, under safe names in "media"
    std::vector<std::string> lines;  // classes stored at other versions, values a description changes
};

// Reads the document of `input` (a program carrying resource "DDS" 107, or a bare document) and
// describes it. Nothing is written. Throws DocumentReadError (its message names the input).
UnpackedScene UnpackDocument(const std::filesystem::path& input);
UnpackedScene UnpackDocumentBytes(const std::vector<uint8_t>& document, const std::string& label);

// gwpack --unpack: OUTDIR/scene.json and OUTDIR/media/. The whole input is read before anything
// is written; an OUTDIR that exists and is not empty is refused unless `force`. Throws PackError.
UnpackedScene UnpackToFolder(const std::filesystem::path& input, const std::filesystem::path& outdir, bool force);

// gwpack OLD.scr NEW.scr: the scene of `input` packed again with this packer, so that it carries
// every file it needs (the common resources it names included, from `commonModule`), then put
// into a copy of `player` (or, for an output not ending in .scr, written as a bare document).
// Returns the lines to show; throws PackError.
std::vector<std::string> ModerniseScreenSaver(const std::filesystem::path& input, const std::filesystem::path& output,
                                              const std::filesystem::path& player,
                                              const std::filesystem::path& commonModule, size_t* documentSize = nullptr);

// True when a file starts as a Windows program does ("MZ") or is a bare document, so that the
// packer takes it as a scene to move rather than as a description.
bool IsStoredScene(const std::filesystem::path& input);

}  // namespace gwpack
