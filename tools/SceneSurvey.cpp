#include "tools/SceneSurvey.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>

#include "layers/Light2D.h"
#include "scene/ABObjConstructor.h"
#include "scene/SlideContainer.h"
#include "scene/SlideShow.h"
#include "tools/DocumentInput.h"
#include "tools/JsonDescription.h"
#include "tools/PictureCheck.h"
#include "tools/WideText.h"

namespace gwpack {
namespace {

// Takes nothing: describing for inspection names files by their stored names only.
class NoMedia final : public DescriptionMedia {
public:
    std::string Store(const MediaItem& item) override { return Utf8FromWide(item.storedName); }
};

// Values written as objects that stand whole (links, files, keys), as opposed to sections whose
// fields can be told one by one.
bool IsAtomic(const Json& value) {
    if (!value.is_object() || value.contains("Class")) return !value.is_object();
    for (const char* key : {"Common", "Module", "Program", "Path", "Stamp", "File", "Key"}) {
        if (value.contains(key)) return true;
    }
    return false;
}

bool IsIdentity(const Json& value) { return value.is_object() && value.size() == 1 && value.contains("Key"); }

struct Problem {
    uint64_t offset;
    std::string text;
};

// The little-endian bytes a link's identity is stored as: its path string, then its stamp.
std::vector<uint8_t> StoredLinkBytes(const LinkKey& key) {
    std::vector<uint8_t> bytes = {0xFF, 0xFE, 0xFF};
    const size_t length = key.path.size();
    if (length < 255) {
        bytes.push_back(static_cast<uint8_t>(length));
    } else {
        bytes.push_back(0xFF);
        const uint16_t l16 = length < 0xFFFF ? static_cast<uint16_t>(length) : 0xFFFF;
        bytes.push_back(static_cast<uint8_t>(l16));
        bytes.push_back(static_cast<uint8_t>(l16 >> 8));
        if (l16 == 0xFFFF) {
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(length >> (8 * i)));
        }
    }
    for (wchar_t c : key.path) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint64_t>(key.stamp) >> (8 * i)));
    return bytes;
}

std::optional<uint64_t> FindBytes(const std::vector<uint8_t>& haystack, const std::vector<uint8_t>& needle, uint64_t end) {
    const auto last = haystack.begin() + static_cast<std::ptrdiff_t>(std::min<uint64_t>(end, haystack.size()));
    const auto found = std::search(haystack.begin(), last, needle.begin(), needle.end());
    if (found == last) return std::nullopt;
    return static_cast<uint64_t>(found - haystack.begin());
}

std::string KindName(bool picture) { return picture ? "picture" : "file"; }

// A WAV file's format from its "fmt " chunk, read within the file's bytes only.
Json SoundFormat(const uint8_t* data, size_t size) {
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(data[at] | data[at + 1] << 8 | data[at + 2] << 16 | data[at + 3] << 24); };
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(data[at] | data[at + 1] << 8); };
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) return nullptr;
    Json format = nullptr;
    uint64_t dataBytes = 0;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t chunk = u32(at + 4);
        if (std::memcmp(data + at, "fmt ", 4) == 0 && chunk >= 16 && at + 8 + 16 <= size) {
            format = Json{{"Format", u16(at + 8) == 1 ? "PCM" : "code " + std::to_string(u16(at + 8))},
                          {"Channels", u16(at + 10)},
                          {"SamplesPerSecond", u32(at + 12)},
                          {"BitsPerSample", u16(at + 22)}};
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            dataBytes = std::min<uint64_t>(chunk, size - (at + 8));
        }
        const uint64_t next = static_cast<uint64_t>(at) + 8 + chunk + (chunk & 1);
        if (next > size) break;
        at = static_cast<size_t>(next);
    }
    if (format.is_null()) return Json{{"Format", "WAV without a format chunk"}};
    const uint64_t perSecond = uint64_t{format["Channels"].get<uint16_t>()} * format["SamplesPerSecond"].get<uint32_t>() *
                               (format["BitsPerSample"].get<uint16_t>() / 8);
    if (perSecond) format["Seconds"] = ShortestFloat(static_cast<float>(static_cast<double>(dataBytes) / perSecond));
    return format;
}

class Inspection {
public:
    Inspection(const std::vector<uint8_t>& bytes, ReadSceneDocument& read, std::string label)
        : bytes_(bytes), read_(read), label_(std::move(label)), context_(emptyResources_, media_) {}

    InspectReport Run() {
        DescriptionOptions options;
        options.header = read_.header;
        options.label = label_;
        std::vector<std::string> notes;
        const Json scene = DescribeScene(*read_.show, read_.resources, describedMedia_, options, &notes);
        for (const std::string& note : notes) problems_.push_back({0, note});

        Json json = Json::object();
        json["Input"] = label_;
        json["Header"] = Utf8FromWide(read_.header);
        json["Size"] = read_.size;
        const std::vector<std::string> versions = VersionLines(read_);
        json["Versions"] = versions;
        text_ += label_ + ": document of " + std::to_string(read_.size) + " bytes, header \"" +
                 Utf8FromWide(read_.header) + "\"\n";
        for (const std::string& line : versions) text_ += "  " + line + "\n";
        json["Slides"] = Slides(scene);
        json["Files"] = Files();
        FindLinkProblems(scene, "");
        if (read_.endOfDocument < read_.size) {
            problems_.push_back({read_.endOfDocument, std::to_string(read_.size - read_.endOfDocument) +
                                                          " bytes after the end of the document, which the player ignores"});
        }
        std::stable_sort(problems_.begin(), problems_.end(),
                         [](const Problem& a, const Problem& b) { return a.offset < b.offset; });
        Json problems = Json::array();
        text_ += problems_.empty() ? "problems: none\n" : "problems:\n";
        for (const Problem& problem : problems_) {
            problems.push_back(Json{{"Offset", problem.offset}, {"Problem", problem.text}});
            text_ += "  at byte offset " + std::to_string(problem.offset) + ": " + problem.text + "\n";
        }
        json["Problems"] = std::move(problems);
        InspectReport report;
        report.json = std::move(json);
        report.text = std::move(text_);
        report.readable = true;
        report.problems = problems_.size();
        return report;
    }

private:
    template <class Root>
    Json DefaultOf(const Json& object) {
        const auto named = object.find("Class");
        if (named == object.end()) return Json::object();
        const std::wstring name = WideFromUtf8(named->get<std::string>());
        auto& cached = defaults_[name];
        if (cached.is_null()) cached = DescribeDefaultObject<Root>(name, context_);
        return cached;
    }

    static std::string FieldLines(const Json& changed, const std::string& indent, const std::string& prefix = "") {
        std::string lines;
        for (auto item = changed.begin(); item != changed.end(); ++item) {
            const std::string name = prefix + item.key();
            if (item.value().is_object() && !IsAtomic(item.value())) {
                lines += FieldLines(item.value(), indent, name + ".");
            } else {
                lines += indent + name + " = " + item.value().dump() + "\n";
            }
        }
        return lines;
    }

    template <class Root>
    Json ObjectEntry(const Json& object, const std::string& list, size_t index, const std::string& indent) {
        Json entry = Json::object();
        entry["List"] = list;
        entry["Index"] = index;
        entry["Class"] = object.value("Class", "");
        entry["Name"] = object.value("Name", "");
        if (object.contains("Timeline")) entry["Timeline"] = object["Timeline"];
        entry["Fields"] = ChangedFields(object, DefaultOf<Root>(object));
        entry["Fields"].erase("Class");
        text_ += indent + list + "[" + std::to_string(index) + "] " + entry["Class"].get<std::string>() + " \"" +
                 entry["Name"].get<std::string>() + "\"";
        if (entry.contains("Timeline")) text_ += " timeline " + entry["Timeline"].dump();
        text_ += "\n" + FieldLines(entry["Fields"], indent + "    ");
        return entry;
    }

    Json Slides(const Json& scene) {
        Json slides = Json::array();
        const auto& objects = read_.show->Slides();
        Json slideDefault = DescribeDefaultObject<DS_SlideContainer>(DS_SlideContainer::kClassName, context_);
        for (size_t i = 0; i < scene["Slides"].size() && i < objects.size(); ++i) {
            const Json& slide = scene["Slides"][i];
            DS_SlideContainer& object = *objects[i];
            Json entry = Json::object();
            entry["Slide"] = i + 1;
            entry["Name"] = slide.value("Name", "");
            entry["FadeIn"] = object.FadeIn().Value();
            entry["Display"] = object.Display().Value();
            entry["FadeOut"] = object.FadeOut().Value();
            Json own = slide;
            Json ownDefault = slideDefault;
            for (const char* part : {"Layer", "Visuals", "Sounds", "Class"}) {
                own.erase(part);
                ownDefault.erase(part);
            }
            entry["Fields"] = ChangedFields(own, ownDefault);
            text_ += "slide " + std::to_string(i + 1) + " \"" + entry["Name"].get<std::string>() + "\": fade in " +
                     std::to_string(object.FadeIn().Value()) + " s, display " + std::to_string(object.Display().Value()) +
                     " s, fade out " + std::to_string(object.FadeOut().Value()) + " s\n";
            text_ += FieldLines(entry["Fields"], "    ");
            if (slide.contains("Layer")) {
                const Json& layer = slide["Layer"];
                Json layerEntry = Json::object();
                layerEntry["Class"] = layer.value("Class", "");
                layerEntry["Fields"] = ChangedFields(layer, DefaultOf<DS_2D_Light>(layer));
                layerEntry["Fields"].erase("Class");
                text_ += "  layer " + layerEntry["Class"].get<std::string>() + "\n" + FieldLines(layerEntry["Fields"], "    ");
                entry["Layer"] = std::move(layerEntry);
            }
            // The layer draws its objects from the last to the first.
            Json drawn = Json::array();
            const Json& visuals = slide.contains("Visuals") ? slide["Visuals"] : Json::array();
            text_ += visuals.empty() ? "  objects: none\n" : "  objects, in drawing order:\n";
            for (size_t k = visuals.size(); k-- > 0;) {
                drawn.push_back(ObjectEntry<DS_ABObj_Constructor>(visuals[k], "Visuals", k, "    "));
            }
            entry["Objects"] = std::move(drawn);
            Json sounds = Json::array();
            const Json& soundList = slide.contains("Sounds") ? slide["Sounds"] : Json::array();
            if (!soundList.empty()) text_ += "  sounds:\n";
            for (size_t k = 0; k < soundList.size(); ++k) {
                sounds.push_back(ObjectEntry<DS_ABObj_Constructor>(soundList[k], "Sounds", k, "    "));
            }
            entry["Sounds"] = std::move(sounds);
            slides.push_back(std::move(entry));
        }
        return slides;
    }

    Json FileEntry(const std::string& kind, const std::wstring& stored, const uint8_t* data, size_t size, uint64_t offset) {
        Json entry = Json::object();
        entry["Kind"] = kind;
        entry["Stored"] = Utf8FromWide(stored);
        entry["Size"] = size;
        entry["Offset"] = offset;
        std::string detail;
        if (kind == "picture" || kind == "object picture") {
            const std::optional<PictureSize> picture =
                data && size ? ReadablePicture(std::vector<uint8_t>(data, data + size)) : std::nullopt;
            if (picture) {
                entry["Picture"] = Json{{"Width", picture->width}, {"Height", picture->height}};
                detail = ", " + std::to_string(picture->width) + " x " + std::to_string(picture->height);
            } else {
                entry["Picture"] = nullptr;
                detail = ", does not decode";
                problems_.push_back({offset, kind + " \"" + Utf8FromWide(stored) + "\" does not decode"});
            }
        } else if (data && size) {
            const Json sound = SoundFormat(data, size);
            if (!sound.is_null()) {
                entry["Sound"] = sound;
                detail = ", sound " + sound.dump();
            }
        }
        text_ += "  " + kind + " \"" + Utf8FromWide(stored) + "\": " + std::to_string(size) + " bytes" + detail +
                 " (at byte offset " + std::to_string(offset) + ")\n";
        return entry;
    }

    Json Files() {
        Json files = Json::array();
        text_ += "embedded files:\n";
        auto table = [&](const std::vector<StoredTableEntry>& entries, bool picture) {
            for (const StoredTableEntry& entry : entries) {
                for (const ResourceRecord& record : entry.records) {
                    std::wstring stored = record.path.empty() ? entry.key.path + L" resource " + std::to_wstring(entry.key.stamp)
                                                              : record.path;
                    Json item = FileEntry(KindName(picture), stored, record.data.get(),
                                          record.data ? static_cast<size_t>(std::max(record.size, 0)) : 0, entry.offset);
                    item["Key"] = Json{{"Path", Utf8FromWide(entry.key.path)}, {"Stamp", entry.key.stamp}};
                    files.push_back(std::move(item));
                }
            }
        };
        table(read_.resources.pictures, true);
        table(read_.resources.files, false);
        const auto& pictures = read_.resources.objectPictures;
        for (size_t i = 0; i < pictures.size(); ++i) {
            const GuidImageEntry& entry = pictures[i];
            Json item = FileEntry("object picture", entry.image.name, entry.image.data.get(),
                                  entry.image.data ? static_cast<size_t>(std::max(entry.image.size, 0)) : 0,
                                  i < read_.resources.objectPictureOffsets.size() ? read_.resources.objectPictureOffsets[i] : 0);
            item["Key"] = Utf8FromWide(GuidToString(entry.guid));
            files.push_back(std::move(item));
        }
        for (const MediaCollection::File& carried : describedMedia_.Files()) {
            if (carried.kind != MediaKind::CarriedFile) continue;
            files.push_back(FileEntry("carried file", carried.storedName, carried.bytes.data(), carried.bytes.size(), 0));
        }
        if (files.empty()) text_ += "  none\n";
        return files;
    }

    bool Carried(const LinkKey& key) const {
        auto in = [&](const std::vector<StoredTableEntry>& entries) {
            return std::any_of(entries.begin(), entries.end(), [&](const StoredTableEntry& e) { return e.key == key; });
        };
        return in(read_.resources.pictures) || in(read_.resources.files);
    }

    // Links whose files the document does not carry, wherever the description names them.
    void FindLinkProblems(const Json& value, const std::string& place) {
        if (value.is_array()) {
            for (size_t i = 0; i < value.size(); ++i) FindLinkProblems(value[i], place + "[" + std::to_string(i) + "]");
            return;
        }
        if (!value.is_object()) return;
        const bool uncarriedFile = value.size() == 2 && value.contains("Path") && value.contains("Stamp");
        const bool common = value.size() == 1 && value.contains("Common");
        const bool module = value.size() == 2 && value.contains("Module") && value.contains("Id");
        if (uncarriedFile || common || module) {
            LinkKey key;
            if (uncarriedFile) {
                key = LinkKey{WideFromUtf8(value["Path"].get<std::string>()), value["Stamp"].get<int64_t>()};
            } else if (common) {
                key = LinkKey{EmbeddedFiles::kCommonModuleName, value["Common"].get<int64_t>()};
            } else {
                key = LinkKey{WideFromUtf8(value["Module"].get<std::string>()), value["Id"].get<int64_t>()};
            }
            if (Carried(key)) return;
            const uint64_t offset = FindBytes(bytes_, StoredLinkBytes(key), read_.endOfDocument).value_or(0);
            const std::string name = Utf8FromWide(key.path);
            if (IsModulePath(key.path)) {
                problems_.push_back({offset, place + ": " + name + " resource " + std::to_string(key.stamp) +
                                                 " is not in the document: it plays only where " + name +
                                                 " is beside the player"});
            } else {
                problems_.push_back({offset, place + ": the file \"" + name + "\" (stamp " + std::to_string(key.stamp) +
                                                 ") is not in the document: the player shows its default picture instead"});
            }
            return;
        }
        for (auto item = value.begin(); item != value.end(); ++item) {
            if (place.empty() && item.key() == "Document") continue;
            FindLinkProblems(item.value(), place.empty() ? item.key() : place + "." + item.key());
        }
    }

    const std::vector<uint8_t>& bytes_;
    ReadSceneDocument& read_;
    std::string label_;
    StoredResources emptyResources_;
    NoMedia media_;
    DescriptionContext context_;
    MediaCollection describedMedia_;
    std::map<std::wstring, Json> defaults_;
    std::vector<Problem> problems_;
    std::string text_;
};

InspectReport Unreadable(const std::string& label, const DocumentReadError& error) {
    InspectReport report;
    report.json = Json{{"Input", label},
                       {"Problems", Json::array({Json{{"Offset", error.Offset()}, {"Problem", error.what()}}})}};
    report.text = label + ": cannot be read\nproblems:\n  at byte offset " + std::to_string(error.Offset()) + ": " +
                  error.what() + "\n";
    report.readable = false;
    report.problems = 1;
    return report;
}

}  // namespace

Json ChangedFields(const Json& value, const Json& defaults) {
    Json changed = Json::object();
    for (auto item = value.begin(); item != value.end(); ++item) {
        const Json* standard = defaults.is_object() && defaults.contains(item.key()) ? &defaults[item.key()] : nullptr;
        const Json& current = item.value();
        if (IsIdentity(current) && (!standard || IsIdentity(*standard))) continue;
        if (standard && *standard == current) continue;
        if (standard && current.is_object() && standard->is_object() && !IsAtomic(current) && !IsAtomic(*standard)) {
            Json inner = ChangedFields(current, *standard);
            if (!inner.empty()) changed[item.key()] = std::move(inner);
            continue;
        }
        changed[item.key()] = current;
    }
    return changed;
}

InspectReport InspectDocumentBytes(const std::vector<uint8_t>& document, const std::string& label) {
    ReadSceneDocument read;
    try {
        read = ReadDocumentBytes(document);
    } catch (const DocumentReadError& error) {
        return Unreadable(label, error);
    }
    return Inspection(document, read, label).Run();
}

InspectReport InspectInput(const std::filesystem::path& input) {
    const std::string label = Utf8FromWide(input.wstring());
    std::vector<uint8_t> bytes;
    try {
        bytes = DocumentBytesOf(input);
    } catch (const DocumentReadError& error) {
        return Unreadable(label, error);
    }
    return InspectDocumentBytes(bytes, label);
}

}  // namespace gwpack
