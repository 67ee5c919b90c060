/*
 * Turns an input path into document bytes and those bytes into a scene structure, naming the place
 * of a failure. DocumentBytesOf supplies the bytes; ReadDocumentBytes wraps one copy of them in a
 * bounded reader and a TracingStream, through which the header, the slide show and the resource
 * manager are read in that order. The stream's record of offsets and section headers is the shared
 * state: ReadPart and FailAt build their messages from it, and its version table becomes the list
 * that VersionLines turns into text.
 */
#include "tools/DocumentInput.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <optional>

#include "document/DocResManager.h"
#include "document/DocumentLoader.h"
#include "document/ReaderRegistry.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "layers/Light2D.h"
#include "scene/ABObjConstructor.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "tools/ClassReference.h"
#include "tools/SceneClasses.h"
#include "tools/ScreenSaverStamp.h"
#include "tools/WideText.h"

namespace gwpack {
namespace {

std::string OffsetText(uint64_t offset) { return "byte offset " + std::to_string(offset); }

// The player's stream with a record of where it is: the offset of every read, and the class
// headers it passes (a class name followed by its version), so that a failure can be named by
// its place and older layouts can be told.
class TracingStream final : public DS_IOF_Virtual {
public:
    TracingStream(DS_IOF_R<ResourceBuffer>& inner, uint64_t size) : inner_(&inner), size_(size) {}

    // Derived from what the inner reader has left: with 100 bytes in all and 60 remaining the
    // offset is 40. So size_ must be the length of the very buffer inner_ reads.
    uint64_t Offset() const { return size_ - inner_->Remaining(); }
    // Where the read that failed started, and whether a read was under way at all.
    uint64_t FailedAt() const { return readStart_; }
    // Stays true after a read throws, because Run clears the flag only when the read returns;
    // FailAt relies on that to tell a failed read from a refused value.
    bool InRead() const { return inRead_; }

    struct Header {
        std::wstring name;
        int32_t version;
        uint64_t offset;
        bool known;
    };
    const std::optional<Header>& LastHeader() const { return lastHeader_; }
    const std::optional<Header>& LastKnownHeader() const { return lastKnown_; }
    // True when nothing was read since the last class header.
    bool RightAfterHeader() const { return rightAfterHeader_; }
    const std::map<std::pair<std::wstring, int32_t>, StoredClassVersion>& Versions() const { return versions_; }

    void ReadRecord(ResourceRecord& value) override { Run([&] { inner_->ReadRecord(value); }); }
    void ReadBlob(NamedBlob& value) override { Run([&] { inner_->ReadBlob(value); }); }
    // The offset is taken before the read, so a header is reported where its name starts. The
    // pending name is set after Run, which would otherwise clear it.
    void ReadString(std::wstring& value) override {
        const uint64_t at = Offset();
        Run([&] { inner_->ReadString(value); });
        pending_ = Pending{value, at};
    }
    void ReadInt64(int64_t& value) override { Run([&] { inner_->ReadInt64(value); }); }
    void ReadFloat(float& value) override { Run([&] { inner_->ReadFloat(value); }); }
    void ReadIntPair(POINT& value) override { Run([&] { inner_->ReadIntPair(value); }); }
    // An integer directly after a string may be a class version. The pending name is moved out
    // before Run, since Run drops it; a read of another kind in between drops it too, so such a
    // pair does not count as a header.
    void ReadInt(int32_t& value) override {
        std::optional<Pending> name = std::move(pending_);
        Run([&] { inner_->ReadInt(value); });
        if (name) NoteHeader(name->text, value, name->offset);
    }
    void ReadUInt(uint32_t& value) override { Run([&] { inner_->ReadUInt(value); }); }
    void ReadChar(char& value) override { Run([&] { inner_->ReadChar(value); }); }
    void ReadByte(uint8_t& value) override { Run([&] { inner_->ReadByte(value); }); }
    void ReadULong(unsigned long& value) override { Run([&] { inner_->ReadULong(value); }); }

private:
    struct Pending {
        std::wstring text;
        uint64_t offset;
    };

    // An exception passes straight through, leaving inRead_ set and readStart_ at the start of the
    // failed read. FailAt needs both, so restoring the flag on unwinding would lose the place.
    template <class Read>
    void Run(Read read) {
        pending_.reset();
        rightAfterHeader_ = false;
        readStart_ = Offset();
        inRead_ = true;
        read();
        inRead_ = false;
    }

    // Called after Run has cleared rightAfterHeader_, so the flag set here holds until the next
    // read. Suppose the catalogue has a class at version 3: two sections stored at 2 give one
    // entry with count 2 and the offset of the first, while a section stored at 3 adds none.
    void NoteHeader(const std::wstring& name, int32_t version, uint64_t offset) {
        rightAfterHeader_ = true;
        const auto& known = KnownSectionVersions();
        const auto found = known.find(Utf8FromWide(name));
        const bool registered = IOF_Virtual_Reader::Find(name) || IOF_Virtual_ReaderII<DS_2D_Light>::Find(name) ||
                                IOF_Virtual_ReaderII<DS_SlideContainer>::Find(name);
        // A text field followed by a number looks like a header too; only class names count.
        if (found == known.end() && !registered) {
            // Only lastHeader_ changes here: FailAt can still name the unknown text, while
            // lastKnown_ keeps the last recognised section for messages about failed reads.
            lastHeader_ = Header{name, version, offset, false};
            return;
        }
        lastHeader_ = Header{name, version, offset, true};
        lastKnown_ = lastHeader_;
        if (found == known.end() || found->second == version) return;
        StoredClassVersion& entry = versions_[{name, version}];
        // operator[] creates a missing entry with count 0, which marks it as new; later sections
        // only raise the count and keep firstOffset.
        if (entry.count == 0) entry = StoredClassVersion{name, version, found->second, 0, offset};
        ++entry.count;
    }

    DS_IOF_R<ResourceBuffer>* inner_;
    uint64_t size_;
    uint64_t readStart_ = 0;
    bool inRead_ = false;
    bool rightAfterHeader_ = false;
    std::optional<Pending> pending_;
    std::optional<Header> lastHeader_;
    std::optional<Header> lastKnown_;
    std::map<std::pair<std::wstring, int32_t>, StoredClassVersion> versions_;
};

// Picks one of three messages from the stream's state: a read that did not finish, a header no
// reader accepted, or a part refused after complete reads. It has to run before anything else is
// read, as the next read overwrites that state.
[[noreturn]] void FailAt(const TracingStream& stream, const char* part) {
    const auto& header = stream.LastHeader();
    if (stream.InRead()) {
        const uint64_t at = stream.FailedAt();
        std::string message = "the document is truncated or damaged: a read at " + OffsetText(at) + " in the " + part;
        if (const auto& known = stream.LastKnownHeader()) {
            message += " (in or after the section \"" + Utf8FromWide(known->name) + "\" version " +
                       std::to_string(known->version) + " at " + OffsetText(known->offset) + ")";
        }
        message += " goes past its end or holds an impossible length";
        throw DocumentReadError(message, at);
    }
    // No read failed: a reader refused what it read.
    if (header && stream.RightAfterHeader()) {
        throw DocumentReadError("unknown class \"" + Utf8FromWide(header->name) + "\" at " + OffsetText(header->offset) +
                                    " (no reader of this player knows it at this position; sections carry no "
                                    "length, so the rest cannot be read)",
                                header->offset);
    }
    throw DocumentReadError(std::string("the ") + part + " cannot be played (at " + OffsetText(stream.Offset()) +
                                "): a slide show needs at least one slide, each with a layer",
                            stream.Offset());
}

// The handler order matters: std::bad_alloc is a std::exception, so it has to be caught first to
// get its own message. A DocumentReadError passes through unchanged with its own offset.
template <class Read>
void ReadPart(TracingStream& stream, const char* part, Read read) {
    try {
        read();
    } catch (const std::bad_alloc&) {
        throw DocumentReadError(std::string("the ") + part + " asks for more memory than there is, at " +
                                    OffsetText(stream.FailedAt()),
                                stream.FailedAt());
    } catch (const DocumentReadError&) {
        throw;
    } catch (const std::exception&) {
        FailAt(stream, part);
    } catch (...) {
        FailAt(stream, part);
    }
}

}  // namespace

// Defined here, where DS_SlideShow_Light is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete its object.
ReadSceneDocument::ReadSceneDocument() = default;
ReadSceneDocument::~ReadSceneDocument() = default;
ReadSceneDocument::ReadSceneDocument(ReadSceneDocument&&) noexcept = default;
ReadSceneDocument& ReadSceneDocument::operator=(ReadSceneDocument&&) noexcept = default;

const std::map<std::string, int32_t>& KnownSectionVersions() {
    // Built on the first call and kept for the rest of the run, so a class registered after that
    // call would not appear.
    static const std::map<std::string, int32_t> versions = [] {
        ClassCatalogue catalogue;
        DS_SlideShow_Light show;
        catalogue.Add(show);
        for (const auto& [name, describe] : PackableFamily<DS_SlideContainer>::Descriptions()) describe(catalogue);
        for (const auto& [name, describe] : PackableFamily<DS_2D_Light>::Descriptions()) describe(catalogue);
        for (const auto& [name, describe] : PackableFamily<DS_ABObj_Constructor>::Descriptions()) describe(catalogue);
        std::map<std::string, int32_t> all = catalogue.SectionVersions();
        all[Utf8FromWide(DS_DocResManager::kClassName)] = DS_DocResManager::kCurrentVersion;
        return all;
    }();
    return versions;
}

std::vector<uint8_t> DocumentBytesOf(const std::filesystem::path& input) {
    const std::string label = Utf8FromWide(input.wstring());
    std::error_code error;
    if (!std::filesystem::is_regular_file(input, error)) throw DocumentReadError(label + ": no such file", 0);
    std::ifstream in(input, std::ios::binary);
    char head[2] = {};
    in.read(head, 2);
    if (!in) throw DocumentReadError(label + ": cannot be read (or is empty)", 0);
    if (head[0] == 'M' && head[1] == 'Z') {
        std::vector<uint8_t> document = ReadDocumentResource(input);
        if (document.empty()) {
            throw DocumentReadError(label + ": a Windows program or module without a scene document (resource 107 of "
                                    "type \"DDS\"), or one that cannot be opened",
                                    0);
        }
        return document;
    }
    // Sizes inside a document are signed 32-bit numbers, and a program's resource cannot be
    // larger either: a larger file is no document, and is not read into memory.
    const uintmax_t size = std::filesystem::file_size(input, error);
    // The error is tested before size is used, as a failed call gives no real size. The largest
    // size let through is 2147483647 bytes.
    if (error || size > static_cast<uintmax_t>(std::numeric_limits<int32_t>::max())) {
        throw DocumentReadError(label + ": too large to be a scene document", 0);
    }
    // Goes back over the two bytes read for the type check, which belong to the document.
    in.seekg(0);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes;
}

ReadSceneDocument ReadDocumentBytes(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) throw DocumentReadError("the document is empty (at byte offset 0)", 0);
    ReadSceneDocument document;
    document.size = bytes.size();
    // Records refer to one shared copy of the bytes rather than each holding a copy.
    SharedBlock block = SharedBlock::CopyOf(bytes.data(), bytes.size());
    ResourceBuffer buffer(block);
    DS_IOF_R<ResourceBuffer> reader(buffer);
    TracingStream stream(reader, bytes.size());
    // Each part starts where the one before stopped, with no length in between, so the three reads
    // cannot change places.
    ReadPart(stream, "header", [&] { stream.ReadString(document.header); });
    ReadPart(stream, "slide show", [&] { document.show = gw::ReadFixedSection<DS_SlideShow_Light>(stream); });
    ReadPart(stream, "resource manager", [&] {
        const ClassHeader header = ReadClassHeader(stream);
        document.resourceVersion = header.version;
        document.resources.ReadBody(stream, header.version, [&] { return stream.Offset(); });
    });
    document.endOfDocument = stream.Offset();
    // The map is sorted by class name and then version, so the list comes out in that order
    // whatever order the sections had.
    for (const auto& [key, entry] : stream.Versions()) document.otherVersions.push_back(entry);
    return document;
}

std::vector<std::string> VersionLines(const ReadSceneDocument& document) {
    std::vector<std::string> lines;
    for (const StoredClassVersion& entry : document.otherVersions) {
        const std::string name = Utf8FromWide(entry.className);
        const std::string count = std::to_string(entry.count) + (entry.count == 1 ? " section" : " sections");
        // NoteHeader leaves out sections at the current version, so the other branch means a newer
        // one. Stored 2 against current 3, with one section at offset 40, gives "stored at version
        // 2 (1 section, the first at byte offset 40), unpacked in its current form, version 3".
        if (entry.stored < entry.current) {
            lines.push_back(name + ": stored at version " + std::to_string(entry.stored) + " (" + count +
                            ", the first at " + OffsetText(entry.firstOffset) + "), unpacked in its current form, version " +
                            std::to_string(entry.current));
        } else {
            lines.push_back(name + ": stored at version " + std::to_string(entry.stored) + " (" + count +
                            ", the first at " + OffsetText(entry.firstOffset) + "), newer than this player's version " +
                            std::to_string(entry.current) + ": read as version " + std::to_string(entry.current));
        }
    }
    return lines;
}

}  // namespace gwpack
