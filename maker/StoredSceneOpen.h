#pragma once
// Opening what was made before: a screen saver (.scr) or a bare document (.dds) is unpacked by
// the packer's own unpacker into a folder of the user's temporary files (a description and its
// media) and edited from there. Saving it never writes over the screen saver: the description
// and its media are copied to a folder the user chooses.

#include <filesystem>

#include "tools/JsonFields.h"

namespace maker {

class SceneModel;

// True for a file the editor opens through the unpacker rather than as a description.
bool IsStoredSceneFile(const std::filesystem::path& file);

// A fresh folder holding the unpacked scene of `input`, removed again when this ends.
class UnpackedScene {
public:
    // Throws PackError (naming the input) when the file holds no readable scene.
    explicit UnpackedScene(const std::filesystem::path& input);
    ~UnpackedScene();
    UnpackedScene(const UnpackedScene&) = delete;
    UnpackedScene& operator=(const UnpackedScene&) = delete;

    const std::filesystem::path& Input() const { return input_; }
    std::filesystem::path Description() const { return folder_ / L"scene.json"; }

    // Writes the edited scene as the description at Description(), keeping the unpacked
    // description's record of the stored document (its tables' stamps, delays and common files),
    // so that an unchanged scene packs to the very document it came from.
    void SaveEdited(SceneModel& model) const;

    // Copies the description at Description() (the edited scene saved there) and its media
    // folder to `target` and `target`'s folder. A media file of the same name that differs is
    // refused (PackError), so that another scene's files are never replaced.
    void CopyTo(const std::filesystem::path& target) const;

private:
    std::filesystem::path input_;
    std::filesystem::path folder_;
    gwpack::Json storedDocument_;  // the unpacked description's "Document", or null
};

}  // namespace maker
