#pragma once
#include <cstdint>
#include <string>

#include "document/Item.h"
#include "document/ResourceRecord.h"
#include "document/Stream.h"

// One sound file carried by value in the document (the slide show's background audio): a name
// and the file's bytes with the path it came from. Section "DS_AudioFile", version 1:
// name (string), then the file as a named blob (size, bytes, path).
class DS_AudioFile : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DS_AudioFile";
    static constexpr int32_t kCurrentVersion = 1;

    DS_AudioFile() = default;
    DS_AudioFile(std::wstring name, NamedBlob file) : name_(std::move(name)), file_(std::move(file)) {}

    template <class V>
    void Fields(V& v) {
        v(L"Name", name_);
        v(L"File", file_);
    }
    void Write(DS_IOF_Virtual& stream) const override;

    const std::wstring& Name() const { return name_; }
    // The path to play from once the sound is on disk, else the author's path.
    const std::wstring& FilePath() const { return file_.name; }
    bool HoldsBytes() const { return file_.data != nullptr && file_.size > 0; }
    const NamedBlob& File() const { return file_; }

    // Puts the sound where a media player can open it. When a file exists at the author's path
    // that file is used; otherwise the bytes are written into the user's temporary directory,
    // always inside it whatever the stored name holds (no "..", no absolute or drive paths, no
    // empty name). Once on disk the bytes are freed and FilePath names the file. False when the
    // file could not be written (the bytes and the name are then kept). The same sound (stored
    // name and bytes) made available again in this process, as every monitor's copy of the
    // document does, gets the file written the first time, without writing it again.
    bool MakeAvailableOnDisk();

    // The file name the sound gets inside the temporary directory: the stored name's last
    // component when it is a safe plain name, else empty (a unique name is made instead).
    static std::wstring SafeFileName(const std::wstring& storedName);

private:
    std::wstring name_;
    NamedBlob file_;
};
