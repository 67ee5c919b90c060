/*
 * Checks the byte layout of a serialized sound object and what the reader makes of it. The first
 * test writes an object, walks the raw stream header by header, then reads the same bytes again as
 * a whole object. The second builds streams by hand in older layouts and compares the values the
 * reader arrives at. Both go through ReadWav, which also reports how many bytes were left over, so
 * a section read too short shows up even when the values look right.
 */
#include <gtest/gtest.h>

#include "tests/support/RoundTrip.h"
#include "document/ClassHeader.h"
#include "document/ResourceBuffer.h"
#include "document/StreamReader.h"
#include "document/StreamWriter.h"
#include "sound/SoundConstructors.h"

namespace {

std::unique_ptr<DS_WAV_Constructor> ReadWav(const gwtest::Bytes& bytes, uint64_t* left = nullptr) {
    ResourceBuffer buffer(bytes.data(), bytes.size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    std::unique_ptr<DS_ABObj_Constructor> object = ReadConstructor(stream);
    // Taken after the object has been read: 0 means the reader consumed exactly what was written.
    if (left) *left = stream.Remaining();
    return std::unique_ptr<DS_WAV_Constructor>(dynamic_cast<DS_WAV_Constructor*>(object.release()));
}

}  // namespace

// The document's sound: link, volume 100, pan 50, its name and a timeline of mode 0.
TEST(SoundStream, WavConstructorWritesItsSectionsInOrderAndReadsBack) {
    DS_WAV_Constructor constructor;
    constructor.WavLink().Assign(LinkKey{L"C:\\music\\rain.wav", 1234567});
    // 80 and 20 differ from the defaults of 100 and 50, so a reader that drops either value cannot
    // pass by luck.
    constructor.Volume().Set(80);
    constructor.Pan().Set(20);
    constructor.SetName(L"rain.wav");
    constructor.Timeline().InvisibleMinParam().Set(0);
    constructor.Timeline().InvisibleMaxParam().Set(500);
    constructor.Timeline().VisibleMinParam().Set(10875);
    constructor.Timeline().VisibleMaxParam().Set(10875);

    DS_IOF_W writer;
    constructor.Write(writer);
    ResourceBuffer buffer(writer.Bytes().data(), writer.Bytes().size());
    DS_IOF_R<ResourceBuffer> stream(buffer);
    const ClassHeader wav = ReadClassHeader(stream);
    EXPECT_EQ(L"DS_WAV_Constructor", wav.name);
    EXPECT_EQ(1, wav.version);
    // The link has no class header of its own: path and stamp follow the outer header directly,
    // and must be read in this order to reach the next header.
    std::wstring path;
    int64_t stamp = 0;
    stream.ReadString(path);
    stream.ReadInt64(stamp);
    EXPECT_EQ(L"C:\\music\\rain.wav", path);
    EXPECT_EQ(1234567, stamp);
    const ClassHeader ctrl = ReadClassHeader(stream);
    EXPECT_EQ(L"DS_Sound_Ctrl", ctrl.name);
    EXPECT_EQ(3, ctrl.version);
    uint32_t volume = 0, pan = 0;
    stream.ReadUInt(volume);
    stream.ReadUInt(pan);
    EXPECT_EQ(80u, volume);
    EXPECT_EQ(20u, pan);
    // The walk by hand stops at this header. The name and timeline behind it are checked through
    // the full read below.
    const ClassHeader base = ReadClassHeader(stream);
    EXPECT_EQ(L"DS_ABObj_Constructor", base.name);
    EXPECT_EQ(2, base.version);

    // Starts at 1 so that the 0 expected below can only come from ReadWav.
    uint64_t left = 1;
    auto read = ReadWav(writer.Bytes(), &left);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, left);
    EXPECT_EQ(80u, read->VolumeValue());
    EXPECT_EQ(20u, read->PanValue());
    EXPECT_EQ(L"rain.wav", read->Name());
    EXPECT_EQ(500u, read->Timeline().InvisibleMaximum());
    EXPECT_EQ(10875u, read->Timeline().VisibleMaximum());
    EXPECT_TRUE(read->WavLink() == constructor.WavLink());
    EXPECT_TRUE(gwtest::RoundTrips(constructor, [](DS_IOF_Virtual& s) { return ReadConstructor(s); }));
}

// Before version 3 the sound section carried the timeline's mode and its invisible range in
// whole seconds; the base section of those documents has no timeline of its own.
TEST(SoundStream, OldSoundSectionsCarryTheTimelineInSeconds) {
    struct Case {
        int32_t version;
        int mode;
        uint32_t invisibleMin, invisibleMax;
    };
    // Versions 1 and 2 store 3 and 7 seconds, which must come back as 300 and 700 hundredths along
    // with mode 1. The version 3 stream holds no timeline at all, so mode 0 and 100 to 100 are
    // what the object has when nothing was read.
    const Case cases[] = {{1, 1, 300, 700}, {2, 1, 300, 700}, {3, 0, 100, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        DS_IOF_W writer;
        WriteClassHeader(writer, L"DS_WAV_Constructor", 1);
        writer.WriteString(L"old.wav");
        writer.WriteInt64(5);
        WriteClassHeader(writer, L"DS_Sound_Ctrl", c.version);
        writer.WriteUInt(90);
        writer.WriteUInt(10);
        // These three values exist only in the old layouts. Writing them for version 3 would shift
        // the base section's header away from where the reader looks for it.
        if (c.version < 3) {
            writer.WriteULong(1);
            writer.WriteUInt(3);
            writer.WriteUInt(7);
        }
        // Version 1 of the base section holds just the name here, so the timeline can come only
        // from the sound section.
        WriteClassHeader(writer, L"DS_ABObj_Constructor", 1);
        writer.WriteString(L"old sound");
        uint64_t left = 1;
        auto read = ReadWav(writer.Bytes(), &left);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(0u, left);
        EXPECT_EQ(90u, read->VolumeValue());
        EXPECT_EQ(10u, read->PanValue());
        EXPECT_EQ(L"old sound", read->Name());
        EXPECT_EQ(c.mode, read->Timeline().Mode());
        EXPECT_EQ(c.invisibleMin, read->Timeline().InvisibleMinimum());
        EXPECT_EQ(c.invisibleMax, read->Timeline().InvisibleMaximum());
    }
}
