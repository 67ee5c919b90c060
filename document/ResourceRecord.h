#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The bytes of an embedded file: immutable, and shared rather than copied when the file is
// handed on. They are either a block of their own or a view into a larger block (the mapped
// document resource, a shared copy of a document) whose keeper they hold, so every draw unit
// that loads the same document refers to one set of bytes. A view of bytes that outlive every
// reader (a module's locked resource while the module stays loaded) has no keeper.
class RecordBytes {
public:
    RecordBytes() = default;
    RecordBytes(std::nullptr_t) {}
    // Takes ownership of a block someone filled (tests, the packer).
    RecordBytes(std::unique_ptr<uint8_t[]> owned);
    // A fresh block of its own holding size bytes from data.
    static RecordBytes CopyOf(const void* data, size_t size);
    // size bytes at data inside the block that keeper keeps alive (an empty keeper: the block
    // outlives everything that reads it).
    static RecordBytes ViewInto(const std::shared_ptr<const void>& keeper, const uint8_t* data);

    const uint8_t* get() const { return bytes_.get(); }
    const uint8_t& operator[](size_t index) const { return bytes_.get()[index]; }
    explicit operator bool() const { return bytes_ != nullptr; }
    friend bool operator==(const RecordBytes& bytes, std::nullptr_t) { return bytes.bytes_ == nullptr; }
    void reset() { bytes_.reset(); }

private:
    std::shared_ptr<const uint8_t> bytes_;
};

// One resource embedded in a scene document: a plain file (id 0, empty module) or a resource
// of a resource module (id, module name), with its bytes and the path the author took it from.
// Copying a record copies its bytes (an independent record); SharedCopy hands on the same bytes.
struct ResourceRecord {
    std::wstring path;
    RecordBytes data;  // none when size is 0
    int32_t size = 0;
    int32_t id = 0;
    std::wstring module;

    ResourceRecord() = default;
    ResourceRecord(const ResourceRecord& other);
    ResourceRecord& operator=(const ResourceRecord& other);
    ResourceRecord(ResourceRecord&&) noexcept = default;
    ResourceRecord& operator=(ResourceRecord&&) noexcept = default;

    // The same record referring to the same bytes: what the resource manager keeps of a record
    // it is handed, so that an embedded file is held once however many owners name it.
    ResourceRecord SharedCopy() const;
};

// A named block of bytes in a scene document.
struct NamedBlob {
    std::wstring name;
    RecordBytes data;  // none when size is 0
    int32_t size = 0;

    NamedBlob() = default;
    NamedBlob(const NamedBlob& other);
    NamedBlob& operator=(const NamedBlob& other);
    NamedBlob(NamedBlob&&) noexcept = default;
    NamedBlob& operator=(NamedBlob&&) noexcept = default;
};
