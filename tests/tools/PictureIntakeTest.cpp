// Photos as cameras and phones make them (tests/fixtures/photos/make_photos.sh draws them at build
// time): what the player decodes from the embedded bytes is upright, fits 3840 x 2160 and keeps
// its colours; pictures that need nothing keep their bytes; the rest are refused with a reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/Picture.h"
#include "scene/SlideShow.h"
#include "tools/SceneDocument.h"
#include "tools/PictureIntake.h"
#include "tools/PictureOrientation.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path Photo(const char* name) { return fs::path(GW_TEST_PHOTOS_DIR) / name; }

// --- The orientation tag, from bytes written by hand ---------------------------------------

// Appends byte by byte: GCC 12 misreads a range insert into a freshly listed vector as a copy
// out of bounds (-Warray-bounds).
void Append(Bytes& to, const Bytes& from) {
    to.reserve(to.size() + from.size());
    for (const uint8_t byte : from) to.push_back(byte);
}

Bytes Jpeg(Bytes app1) {
    Bytes bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00};  // SOI, an APP0 of two bytes
    Append(bytes, app1);
    const Bytes scan{0xFF, 0xDA, 0x00, 0x02, 0xFF, 0xD9};
    Append(bytes, scan);
    return bytes;
}

// A TIFF structure with one directory: the orientation tag (after a tag of no interest).
Bytes TiffWithOrientation(bool little, uint16_t type, uint32_t value) {
    auto u16 = [&](Bytes& b, uint32_t v) {
        if (little) {
            b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF);
        } else {
            b.push_back((v >> 8) & 0xFF), b.push_back(v & 0xFF);
        }
    };
    auto u32 = [&](Bytes& b, uint32_t v) {
        if (little) {
            u16(b, v & 0xFFFF), u16(b, v >> 16);
        } else {
            u16(b, v >> 16), u16(b, v & 0xFFFF);
        }
    };
    Bytes tiff = little ? Bytes{'I', 'I'} : Bytes{'M', 'M'};
    u16(tiff, 42);
    u32(tiff, 8);
    u16(tiff, 2);
    u16(tiff, 271), u16(tiff, 2), u32(tiff, 4), u32(tiff, 0);  // Make, four ASCII bytes
    u16(tiff, 274), u16(tiff, type), u32(tiff, 1);
    if (type == 3) {
        u16(tiff, value), u16(tiff, 0);
    } else {
        u32(tiff, value);
    }
    u32(tiff, 0);
    return tiff;
}

Bytes ExifSegment(const Bytes& tiff) {
    const size_t length = 2 + 6 + tiff.size();
    Bytes segment{0xFF, 0xE1, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF),
                  'E', 'x', 'i', 'f', 0, 0};
    Append(segment, tiff);
    return segment;
}

Bytes PngWithExif(const Bytes& tiff) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char* type, const Bytes& body) {
        const uint32_t n = static_cast<uint32_t>(body.size());
        png.insert(png.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                               static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), body.begin(), body.end());
        png.insert(png.end(), 4, 0);  // the CRC is not looked at
    };
    chunk("IHDR", Bytes(13, 0));
    chunk("eXIf", tiff);
    chunk("IEND", {});
    return png;
}

TEST(PictureOrientation, IsReadFromJpegPngAndTiffInEitherByteOrder) {
    struct Case {
        const char* what;
        Bytes bytes;
        int expected;
    };
    Bytes cutShort = Jpeg(ExifSegment(TiffWithOrientation(true, 3, 6)));
    cutShort.resize(20);
    Bytes lyingLength = ExifSegment(TiffWithOrientation(false, 3, 8));
    lyingLength[3] = 0xF0;  // a segment length past the end of the file
    const Case cases[] = {
        {"JPEG, little-endian", Jpeg(ExifSegment(TiffWithOrientation(true, 3, 6))), 6},
        {"JPEG, big-endian", Jpeg(ExifSegment(TiffWithOrientation(false, 3, 8))), 8},
        {"JPEG, tag as LONG", Jpeg(ExifSegment(TiffWithOrientation(true, 4, 3))), 3},
        {"JPEG without EXIF", Jpeg({}), 1},
        {"JPEG, tag 0", Jpeg(ExifSegment(TiffWithOrientation(true, 3, 0))), 1},
        {"JPEG, tag 9", Jpeg(ExifSegment(TiffWithOrientation(false, 3, 9))), 1},
        {"JPEG cut short", cutShort, 1},
        {"JPEG with a lying segment length", Jpeg(lyingLength), 1},
        {"PNG eXIf", PngWithExif(TiffWithOrientation(false, 3, 5)), 5},
        {"TIFF", TiffWithOrientation(true, 3, 7), 7},
        {"not a picture", Bytes{'h', 'e', 'l', 'l', 'o'}, 1},
        {"nothing", Bytes{}, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gwpack::PictureOrientation(c.bytes.data(), c.bytes.size()), c.expected) << c.what;
    }
}

// --- Pictures from the wild, as the player decodes them after intake -------------------------

Picture Decoded(const Bytes& bytes) {
    Picture picture;
    EXPECT_TRUE(PictureDecoder::Decode(bytes.data(), bytes.size(), picture));
    return picture;
}

int ChannelDistance(uint32_t a, uint32_t b) {
    int distance = 0;
    for (int shift : {0, 8, 16}) distance += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return distance;
}

// The upright picture of make_photos.sh: red top left, green top right, blue bottom left, yellow
// bottom right.
void ExpectUpright(const Picture& picture, const std::string& what) {
    ASSERT_FALSE(picture.Empty()) << what;
    const UINT w = picture.width, h = picture.height;
    struct Spot {
        UINT x, y;
        uint32_t colour;
        const char* name;
    };
    const Spot spots[] = {{w / 4, h / 4 + h / 8, 0xFF0000, "red top left"},
                          {3 * w / 4, h / 4, 0x00FF00, "green top right"},
                          {w / 4, 3 * h / 4, 0x0000FF, "blue bottom left"},
                          {3 * w / 4, 3 * h / 4, 0xFFFF00, "yellow bottom right"}};
    for (const Spot& spot : spots) {
        EXPECT_LT(ChannelDistance(picture.At(spot.x, spot.y), spot.colour), 120)
            << what << ": " << spot.name << " is " << std::hex << picture.At(spot.x, spot.y);
    }
}

struct PhotoCase {
    const char* file;
    UINT width, height;  // as the player gets it
    bool kept;           // the bytes are embedded as they are
    const char* change;  // the start of what was done, when not kept
};

class Photos : public testing::TestWithParam<PhotoCase> {};

TEST_P(Photos, ReachThePlayerUprightAndSmallEnough) {
    const PhotoCase& c = GetParam();
    const Bytes original = FileBytes(Photo(c.file));
    ASSERT_FALSE(original.empty()) << Photo(c.file).string() << " is missing (made by make_photos.sh)";
    const gwpack::PictureIntake intake = gwpack::TakePicture(original);
    ASSERT_EQ(intake.refusal, "");
    if (c.kept) {
        EXPECT_TRUE(intake.bytes == original) << "a picture that needs nothing keeps its bytes";
        EXPECT_EQ(intake.change, "");
    } else {
        EXPECT_FALSE(intake.bytes == original);
        EXPECT_EQ(intake.change.rfind(c.change, 0), 0u) << intake.change;
    }
    // Kept for a look (test-artefacts/photos/).
    fs::create_directories("test-artefacts/photos");
    std::ofstream(fs::path("test-artefacts/photos") / c.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(intake.bytes.data()), static_cast<std::streamsize>(intake.bytes.size()));
    const Picture picture = Decoded(intake.bytes);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    ExpectUpright(picture, c.file);
}

INSTANTIATE_TEST_SUITE_P(
    PictureIntake, Photos,
    testing::Values(PhotoCase{"orient-1.jpg", 300, 200, true, ""},
                    PhotoCase{"orient-2.jpg", 300, 200, false, "turned upright (orientation 2)"},
                    PhotoCase{"orient-3.jpg", 300, 200, false, "turned upright (orientation 3)"},
                    PhotoCase{"orient-4.jpg", 300, 200, false, "turned upright (orientation 4)"},
                    PhotoCase{"orient-5.jpg", 300, 200, false, "turned upright (orientation 5)"},
                    PhotoCase{"orient-6.jpg", 300, 200, false, "turned upright (orientation 6)"},
                    PhotoCase{"orient-7.jpg", 300, 200, false, "turned upright (orientation 7)"},
                    PhotoCase{"orient-8.jpg", 300, 200, false, "turned upright (orientation 8)"},
                    PhotoCase{"phone.jpg", 1620, 2160, false,
                              "turned upright (orientation 6), scaled from 3024 x 4032 to 1620 x 2160"},
                    PhotoCase{"big.jpg", 3240, 2160, false, "scaled from 6000 x 4000 to 3240 x 2160"},
                    PhotoCase{"progressive.jpg", 300, 200, true, ""},
                    PhotoCase{"cmyk.jpg", 300, 200, false, "converted from CMYK to RGB"},
                    PhotoCase{"deep.png", 300, 200, false, "converted from 16 to 8 bits per channel"},
                    PhotoCase{"palette.png", 300, 200, true, ""},
                    PhotoCase{"picture.gif", 300, 200, true, ""},
                    PhotoCase{"picture.bmp", 300, 200, true, ""},
                    PhotoCase{"picture.tif", 300, 200, false, "converted from TIFF to PNG"}),
    [](const testing::TestParamInfo<PhotoCase>& info) {
        std::string name = info.param.file;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST(PictureIntake, ConvertedPicturesAreJpegAtHighQualityOrEightBitPng) {
    const gwpack::PictureIntake big = gwpack::TakePicture(FileBytes(Photo("big.jpg")));
    ASSERT_EQ(big.refusal, "");
    ASSERT_GE(big.bytes.size(), 2u);
    EXPECT_TRUE(big.bytes[0] == 0xFF && big.bytes[1] == 0xD8) << "a JPEG stays a JPEG";
    EXPECT_LT(big.bytes.size(), FileBytes(Photo("big.jpg")).size());
    EXPECT_EQ(gwpack::PictureOrientation(big.bytes.data(), big.bytes.size()), 1);

    const gwpack::PictureIntake deep = gwpack::TakePicture(FileBytes(Photo("deep.png")));
    ASSERT_EQ(deep.refusal, "");
    ASSERT_GE(deep.bytes.size(), 33u);
    EXPECT_EQ(deep.bytes[1], 'P');
    EXPECT_EQ(deep.bytes[24], 8) << "bit depth of the converted PNG";
    EXPECT_EQ(deep.bytes[25], 2) << "RGB without alpha: the picture is opaque";

    // A turned photo carries no orientation tag any more, or the player's next decoder would
    // turn it again.
    const gwpack::PictureIntake turned = gwpack::TakePicture(FileBytes(Photo("orient-6.jpg")));
    EXPECT_EQ(gwpack::PictureOrientation(turned.bytes.data(), turned.bytes.size()), 1);
}

// The pictures scenes already use (the default scene, the gallery, the common resources' sources)
// are embedded byte for byte, so that their documents stay the same bytes.
TEST(PictureIntake, PicturesOfExistingScenesKeepTheirBytes) {
    const fs::path source = fs::path(GW_SCENES_DIR).parent_path();
    size_t checked = 0;
    for (const char* folder : {"scenes", "assets"}) {
        for (const auto& item : fs::recursive_directory_iterator(source / folder)) {
            std::string extension = item.path().extension().string();
            for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (extension != ".png" && extension != ".jpg" && extension != ".bmp" && extension != ".gif" &&
                extension != ".dds") {
                continue;
            }
            const Bytes original = FileBytes(item.path());
            const gwpack::PictureIntake intake = gwpack::TakePicture(original);
            EXPECT_EQ(intake.refusal, "") << item.path().string();
            EXPECT_EQ(intake.change, "") << item.path().string();
            EXPECT_TRUE(intake.bytes == original) << item.path().string();
            ++checked;
        }
    }
    EXPECT_GT(checked, 20u);
}

// A holiday folder: every photo of make_photos.sh as a slide of one scene. The document holds
// them upright at no more than 3840 x 2160, so it is far smaller than the folder.
TEST(PictureIntake, AFolderOfPhotosPacksIntoASmallDocument) {
    const char* photos[] = {"orient-1.jpg", "orient-2.jpg", "orient-3.jpg", "orient-4.jpg", "orient-5.jpg",
                            "orient-6.jpg", "orient-7.jpg", "orient-8.jpg", "phone.jpg",    "big.jpg",
                            "progressive.jpg", "cmyk.jpg", "deep.png", "palette.png", "picture.gif",
                            "picture.bmp", "picture.tif"};
    gwpack::Json slides = gwpack::Json::array();
    size_t folderBytes = 0;
    for (const char* photo : photos) {
        slides.push_back({{"Layer", {{"Picture", photo}}}});
        folderBytes += FileBytes(Photo(photo)).size();
    }
    gwpack::DocumentPacking packing{.fileLabel = "photos.json",
                                    .sceneFolder = fs::path(GW_TEST_PHOTOS_DIR),
                                    .commonModule = fs::absolute("common_res.dll")};
    const std::vector<uint8_t> document = gwpack::PackDocument<DS_SlideShow_Light>(gwpack::Json{{"Slides", slides}}, packing);
    const std::vector<std::string>& changes = packing.pictureChanges;
    std::printf("%zu photos of %zu bytes pack into a document of %zu bytes\n", std::size(photos), folderBytes,
                document.size());
    // The 24-megapixel photo alone is larger than 3 MB; scaled to 3240 x 2160 it is a fraction.
    EXPECT_LT(document.size(), folderBytes / 2);
    EXPECT_LT(document.size(), 2'000'000u);
    // The packer says what it did, picture by picture: seven turned, one turned and scaled, one
    // scaled, three converted.
    ASSERT_EQ(changes.size(), 12u);
    EXPECT_EQ(changes[7], "picture \"phone.jpg\": turned upright (orientation 6), scaled from 3024 x 4032 to 1620 x 2160");
    EXPECT_EQ(changes[8], "picture \"big.jpg\": scaled from 6000 x 4000 to 3240 x 2160");
}

// The first entry of the JPEG's first quantisation table: 16 × (200 - 2q) / 100 for a quality q
// of 50 or more, so 3 at quality 92 and 8 at the usual default of 75.
int FirstQuantiser(const Bytes& jpeg) {
    for (size_t at = 2; at + 5 < jpeg.size();) {
        if (jpeg[at] != 0xFF) return -1;
        const size_t length = (jpeg[at + 2] << 8) | jpeg[at + 3];
        if (jpeg[at + 1] == 0xDB) return jpeg[at + 5];
        at += 2 + length;
    }
    return -1;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(PictureIntake, ReencodedJpegsKeepAHighQuality) {
    const gwpack::PictureIntake big = gwpack::TakePicture(FileBytes(Photo("big.jpg")));
    ASSERT_EQ(big.refusal, "");
    const int quantiser = FirstQuantiser(big.bytes);
    ASSERT_GT(quantiser, 0) << "no quantisation table";
    if (UnderWine() && quantiser == 8) {
        GTEST_SKIP() << "Wine's JPEG encoder keeps its default quality of 75 whatever it is asked for";
    }
    EXPECT_LE(quantiser, 4) << "quality below 88";
}

// An uncompressed 24-bit BMP of white texels.
Bytes WhiteBmp(uint32_t width, uint32_t height) {
    const uint32_t stride = (width * 3 + 3) & ~3u;
    const uint32_t pixels = stride * height;
    Bytes bmp(54, 0);
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    put(2, 54 + pixels, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, pixels, 4);
    bmp.resize(54 + pixels, 0xFF);
    return bmp;
}

// Scaling down averages the texels it gathers: one-pixel black and white stripes become grey,
// where point sampling would keep only the black ones or only the white ones.
TEST(PictureIntake, ScalingDownAveragesInsteadOfPickingTexels) {
    Bytes stripes = WhiteBmp(7680, 64);
    const uint32_t stride = 7680 * 3;
    for (uint32_t y = 0; y < 64; ++y) {
        for (uint32_t x = 0; x < 7680; x += 2) {
            for (int c = 0; c < 3; ++c) stripes[54 + y * stride + x * 3 + c] = 0;
        }
    }
    const gwpack::PictureIntake intake = gwpack::TakePicture(stripes);
    ASSERT_EQ(intake.refusal, "");
    const Picture picture = Decoded(intake.bytes);
    ASSERT_EQ(picture.width, 3840u);
    ASSERT_EQ(picture.height, 32u);
    int darkest = 255, brightest = 0;
    for (UINT x = 8; x < picture.width - 8; ++x) {
        const int grey = static_cast<int>(picture.At(x, 16) & 0xFF);
        darkest = std::min(darkest, grey);
        brightest = std::max(brightest, grey);
    }
    EXPECT_GT(darkest, 90);
    EXPECT_LT(brightest, 165);
}

TEST(PictureIntake, RefusesWhatCannotBeShownWithAReason) {
    Bytes cut = FileBytes(Photo("orient-1.jpg"));
    cut.resize(cut.size() / 3);
    struct Case {
        const char* what;
        Bytes bytes;
        const char* refusal;
    };
    const Case cases[] = {
        {"nothing", {}, "the file is empty"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'},
         "it is not a picture this program reads (JPEG, PNG, BMP, GIF, TIFF or DDS expected)"},
        {"a JPEG cut short", cut, "it is damaged or cut short (JPEG, PNG, BMP, GIF, TIFF or DDS expected)"},
        {"too wide", WhiteBmp(16400, 2), "it is 16400 x 2 pixels; pictures up to 16384 x 16384 can be read"},
    };
    for (const Case& c : cases) {
        const gwpack::PictureIntake intake = gwpack::TakePicture(c.bytes);
        EXPECT_EQ(intake.refusal, c.refusal) << c.what;
        EXPECT_TRUE(intake.bytes.empty()) << c.what;
    }
}

}  // namespace
