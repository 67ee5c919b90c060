#pragma once
#include <windows.h>
#include <d3d9.h>
#include <d3dx9core.h>
#include <wrl/client.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/Item.h"
#include "document/LinkKey.h"
#include "document/ResourceRecord.h"
#include "document/Stream.h"
#include "document/TextureCache.h"
#include "platform/MeshEntry.h"
#include "platform/RenderTargetPair.h"
#include "platform/VertexRing.h"

class Effect;
class FontMediaParam;

// The frames of one picture as textures, with the delays of an animated one.
struct TextureSet {
    std::vector<Microsoft::WRL::ComPtr<IDirect3DTexture9>> frames;
    std::vector<float> delays;  // one per frame of an animated picture, else empty
    UINT width = 0;             // of the last frame loaded
    UINT height = 0;
    float aspect = 1.0f;        // height ÷ width
    float reserved = 0.0f;
    float unused = 0.0f;
    size_t current = 0;         // the frame an animating owner shows

    // The frame at the current index (the first when the index is out of range), or null.
    IDirect3DTexture9* CurrentFrame() const {
        if (frames.empty()) return nullptr;
        return (current < frames.size() ? frames[current] : frames.front()).Get();
    }
};

// A picture the document stores for one object, under the object's GUID. The name and flag are
// kept as read and written back.
struct GuidImageEntry {
    GUID guid{};
    std::wstring name;
    uint8_t flag = 0;
    NamedBlob image;
};

// The scene document's embedded files and every device object made from them, for one device.
// Objects ask it for textures, effects, meshes, fonts and render-target pairs by link or GUID;
// it owns all of them and hands out references.
class DS_DocResManager : public DS_IOF_Item {
public:
    static constexpr const wchar_t* kClassName = L"DS_DocResManager";
    static constexpr int32_t kCurrentVersion = 3;

    using RecordList = std::vector<ResourceRecord>;

    // Textures are made on this device (the current one by default); it must outlive the
    // manager's device objects.
    explicit DS_DocResManager(IDirect3DDevice9* device);
    DS_DocResManager();
    DS_DocResManager(const DS_DocResManager&) = delete;
    DS_DocResManager& operator=(const DS_DocResManager&) = delete;
    ~DS_DocResManager() override;

    // The section body: tables A and B, table C from version 2, table D from version 3. A later
    // entry with a key already read adds nothing. The pictures are not decoded here: each
    // becomes textures when it is first asked for, or earlier through DecodeNextPicture.
    void ReadBody(DS_IOF_Virtual& stream, int32_t version);
    void WriteBody(DS_IOF_Virtual& stream) const;
    // Class header (current version) and body.
    void Write(DS_IOF_Virtual& stream) const override;

    IDirect3DDevice9* Device() const { return textures_.Device(); }
    TextureCache& Textures() { return textures_; }
    VertexRing& Vertices() { return vertexRing_; }

    // The frames of an image link. Never empty: a plain file the document does not embed (or
    // a picture nothing can decode) shows the program's default texture.
    TextureSet& TextureSetFor(const LinkKey& link);
    std::vector<TextureSet*> TextureSetsFor(const std::vector<LinkKey>& links);
    // The frames of a picture package (resource "DDS" id = stamp of the module named by the
    // path: delays, then records). Empty when the package is missing.
    TextureSet& PackageTextureSetFor(const LinkKey& link);
    // The first record of a link, fetched from its module when it names one; null when there
    // is none.
    const ResourceRecord* RecordFor(const LinkKey& link);
    // The effect of a link, made once from its record or from the module's RT_RCDATA resource;
    // null when there is no source or it does not compile.
    std::shared_ptr<Effect> EffectFor(const LinkKey& link);
    // The mesh of a link, built once from its record; empty when there is none.
    const MeshEntry& MeshFor(const LinkKey& link, UINT vertexStride);
    // A new font for the GUID (the previous one of that GUID is released).
    Microsoft::WRL::ComPtr<ID3DXFont> FontFor(const GUID& guid, const FontMediaParam& font);
    // The render-target pair of the GUID, created at 512 × 512 (with the GUID's image) on first
    // request. Owned by the manager.
    RenderTargetPair* RenderTargetPairFor(const GUID& guid);
    // The picture stored for the GUID (decoded on first request), or null.
    IDirect3DTexture9* GuidImage(const GUID& guid);

    // Between frames: makes the textures of one picture of the document that nothing has asked
    // for yet (in table order), so that a slide shown later finds its pictures made. False when
    // every picture is made.
    bool DecodeNextPicture();
    // Pictures of the document (tables A and D) not yet made into textures.
    size_t UndecodedPictureCount() const { return undecoded_.size() + undecodedGuidImages_.size(); }

    // Records that owners carried inline in old documents become managed resources: the link
    // returned designates them (module and id, or path and a run-time stamp) and its texture set
    // holds one frame per record.
    LinkKey AddRecord(const ResourceRecord& record);
    LinkKey AddRecords(const RecordList& records, const std::vector<float>& delays);
    // The same under a link chosen before (InlinePictures names pictures while their document
    // is read, before its manager exists). A link whose set has frames keeps them.
    void AddRecordsAs(const LinkKey& link, const RecordList& records, const std::vector<float>& delays);

    // Before an owner's Write: the pictures of an image link (and their delays) go back into
    // tables A and B so that Write emits exactly the pictures in use.
    void CollectForWriting(const LinkKey& link);

    // Device loss: default-pool objects go before a reset and are rebuilt after it.
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();

    // Read access for tests and tools.
    const std::map<LinkKey, RecordList>& TableA() const { return tableA_; }
    const std::map<LinkKey, std::vector<float>>& TableB() const { return tableB_; }
    const std::map<LinkKey, RecordList>& TableC() const { return tableC_; }
    const std::map<GUID, GuidImageEntry, GuidLess>& TableD() const { return tableD_; }
    const std::map<LinkKey, RecordList>& RecordStore() const { return recordStore_; }
    size_t FontCount() const { return fonts_.size(); }

private:
    void FillTextureSet(TextureSet& set, const RecordList& records);
    // Makes the textures of a table A picture not yet decoded (nothing for any other link).
    void DecodeIfUndecoded(const LinkKey& link);
    void DecodeGuidImage(const GUID& guid);
    void ShowDefaultTexture(TextureSet& set);
    // For an effect whose source does not compile: the program's own effect of the link's id,
    // where it has one (logged either way).
    std::shared_ptr<Effect> OwnEffectInstead(const LinkKey& link);
    void ShowDefaultForUnmadeFrames(TextureSet& set);
    LinkKey LinkForRecord(const ResourceRecord& record) const;
    // Adds (id = stamp, module = path) to the link's empty record store entry with the bytes of
    // the module's resource of the given type.
    RecordList& RecordsFetchedFromModule(const LinkKey& link, const wchar_t* type);

    TextureCache textures_;
    // The vertices every mesh of this manager's scene draws pass through this ring.
    VertexRing vertexRing_;
    // The resource store, in member order.
    std::map<LinkKey, RecordList> tableC_;
    std::map<LinkKey, RecordList> tableA_;
    std::map<LinkKey, std::vector<float>> tableB_;
    std::map<GUID, GuidImageEntry, GuidLess> tableD_;
    std::map<LinkKey, TextureSet> textureSets_;
    std::map<LinkKey, MeshEntry> meshes_;
    std::map<GUID, std::unique_ptr<RenderTargetPair>, GuidLess> renderTargetPairs_;
    std::map<LinkKey, std::shared_ptr<Effect>> effects_;
    std::map<GUID, Microsoft::WRL::ComPtr<ID3DXFont>, GuidLess> fonts_;
    std::map<LinkKey, RecordList> recordStore_;
    std::map<GUID, Microsoft::WRL::ComPtr<IDirect3DTexture9>, GuidLess> guidImages_;
    // Table A's pictures whose records wait in the record store, with the delays their texture
    // set gets (empty for a still picture).
    std::map<LinkKey, std::vector<float>> undecoded_;
    std::set<GUID, GuidLess> undecodedGuidImages_;
};

// The manager of the monitor being advanced or drawn. Switching it also switches the texture
// cache that lazy requests use and the vertex ring meshes draw through, so that a texture or
// buffer made on one device never reaches the scene of another. Not owned.
DS_DocResManager* CurrentResManager();
void SetCurrentResManager(DS_DocResManager* manager);
TextureCache* CurrentTextureCache();
