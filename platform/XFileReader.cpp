/*
 * Turns the bytes of a .x model into one triangle list with vertices, computed normals, materials
 * and a subset per material in use. ReadXFileMesh checks the 16-byte header; a compressed image is
 * unpacked by Inflate, given a header that names the plain encoding and read again from the start.
 * Tokenizer makes the text and binary encodings look alike, and Reader descends through the
 * objects, gathering each mesh in a StoredMesh that Append adds to the shared result once the
 * mesh's children are read. Grouping by material comes last, because it needs the triangles of all
 * meshes. The bounding sphere and error name helpers at the end stand apart from the reader.
 */
#include "platform/XFileReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#include <zlib.h>

namespace {

// Raised inside the reader and turned into the result's error at the top.
struct XFileFailure {
    XFileError error;
    std::string message;
};

// Being noreturn, it may end a function that returns a value, as in Find and NextText, and code
// after a failed check can rely on the check having held.
[[noreturn]] void Fail(XFileError error, std::string message) { throw XFileFailure{error, std::move(message)}; }

// Comma and semicolon share Separator, as the reader treats them alike. Other stands for the
// punctuation and type keywords of template declarations, which are recognised just so that
// SkipBlock can pass over them.
enum class TokenKind { End, Name, String, Integer, Float, Guid, OpenBrace, CloseBrace, Separator, Other };

// A fresh token is End, so the tokenizer returns it untouched when the input runs out. `number` is
// set for both numeric kinds, `integer` for Integer alone.
struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;  // names and strings
    double number = 0.0;
    uint32_t integer = 0;
};

// Tokens of either encoding. The binary encoding's integer and float lists come out one number
// at a time, so that the reader sees the same sequence for both.
class Tokenizer {
public:
    // `start` must not lie beyond `size`: the bounds tests subtract pos_ from size_ and would wrap
    // otherwise. `doubles` changes how binary float lists are read; text ignores it.
    Tokenizer(const uint8_t* data, size_t size, size_t start, bool binary, bool doubles)
        : data_(data), size_(size), pos_(start), binary_(binary), doubles_(doubles) {}

    Token Next() { return binary_ ? NextBinary() : NextText(); }

    // A lower bound of what a further list element costs in bytes: counts larger than the
    // remaining bytes allow cannot be genuine and are refused before anything is reserved.
    size_t RemainingElementsAtMost() const {
        // A binary integer or float takes at least 4 bytes. In text an element takes a digit and a
        // separator, and the last may lack the separator: with the 5 bytes "1;2;3" left, 5 / 2 + 1
        // allows 3.
        const size_t remaining = size_ - pos_;
        return binary_ ? remaining / 4 : remaining / 2 + 1;
    }

private:
    // --- binary -----------------------------------------------------------------------------
    uint32_t ReadU32() {
        // Tested as a difference rather than as pos_ + 4 > size_, so no sum can overflow; pos_
        // stays at or below size_ throughout.
        if (size_ - pos_ < 4) Fail(XFileError::Truncated, "the image ends inside a binary record");
        uint32_t value;
        // Copied because a record may start at any byte offset, where reading through a cast
        // pointer would be misaligned.
        std::memcpy(&value, data_ + pos_, 4);
        pos_ += 4;
        return value;
    }

    std::string ReadBytes(uint32_t count) {
        if (size_ - pos_ < count) Fail(XFileError::Truncated, "the image ends inside a name or string");
        std::string text(reinterpret_cast<const char*>(data_ + pos_), count);
        pos_ += count;
        return text;
    }

    // Hands out the rest of an open number list first, and reads a new token code only when no
    // list is pending. Without that order the raw numbers of a list would be taken for token
    // codes.
    Token NextBinary() {
        Token token;
        if (pendingCount_ > 0) {
            --pendingCount_;
            if (pendingFloats_) {
                token.kind = TokenKind::Float;
                if (doubles_) {
                    if (size_ - pos_ < 8) Fail(XFileError::Truncated, "the image ends inside a float list");
                    double value;
                    std::memcpy(&value, data_ + pos_, 8);
                    pos_ += 8;
                    token.number = value;
                } else {
                    // The four bytes are fetched as an integer for the shared bounds check, and
                    // their bit pattern is then reinterpreted as a float, not converted by value.
                    const uint32_t bits = ReadU32();
                    float value;
                    std::memcpy(&value, &bits, 4);
                    token.number = value;
                }
            } else {
                token.kind = TokenKind::Integer;
                token.integer = ReadU32();
                token.number = token.integer;
            }
            return token;
        }
        for (;;) {
            // Running out exactly between two tokens is a regular end; a single byte left over is
            // a truncated image.
            if (pos_ == size_) return token;  // End
            if (size_ - pos_ < 2) Fail(XFileError::Truncated, "the image ends inside a token");
            uint16_t code;
            std::memcpy(&code, data_ + pos_, 2);
            pos_ += 2;
            switch (code) {
            case 0:  // padding some writers leave after a string's terminator
                continue;
            case 1:
                token.kind = TokenKind::Name;
                token.text = ReadBytes(ReadU32());
                return token;
            case 2:
                token.kind = TokenKind::String;
                token.text = ReadBytes(ReadU32());
                return token;
            case 3:
                token.kind = TokenKind::Integer;
                token.integer = ReadU32();
                token.number = token.integer;
                return token;
            case 5:
                // The 16 bytes are passed over, as objects are matched by type name and not by
                // GUID.
                if (size_ - pos_ < 16) Fail(XFileError::Truncated, "the image ends inside a GUID");
                pos_ += 16;
                token.kind = TokenKind::Guid;
                return token;
            case 6:
            case 7: {
                const uint32_t count = ReadU32();
                // Integer lists have 4-byte elements whatever the header says; the double width
                // applies to float lists alone.
                const size_t element = code == 7 && doubles_ ? 8 : 4;
                // Dividing the remaining bytes avoids the overflow that count * element could have
                // where size_t has 32 bits.
                if (count > (size_ - pos_) / element) Fail(XFileError::Truncated, "a list is longer than the image");
                // An empty list yields no token at all, so the scan goes on to the code behind it.
                if (count == 0) continue;
                pendingFloats_ = code == 7;
                pendingCount_ = count;
                // The recursion is one level deep: pendingCount_ is now positive, so the call
                // returns the list's first number at once.
                return NextBinary();
            }
            case 10:
                token.kind = TokenKind::OpenBrace;
                return token;
            case 11:
                token.kind = TokenKind::CloseBrace;
                return token;
            case 19:
            case 20:
                token.kind = TokenKind::Separator;
                return token;
            case 12: case 13: case 14: case 15: case 16: case 17: case 18:
                token.kind = TokenKind::Other;
                return token;
            // The keyword has a code of its own here but is an ordinary word in text. Reporting it
            // as the name "template" lets Reader::Object handle both in one branch.
            case 31:
                token.kind = TokenKind::Name;
                token.text = "template";
                return token;
            default:
                if (code >= 40 && code <= 52) {  // type keywords of template declarations
                    token.kind = TokenKind::Other;
                    return token;
                }
                Fail(XFileError::Malformed, "unknown binary token " + std::to_string(code));
            }
        }
    }

    // --- text -------------------------------------------------------------------------------
    static bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Reading past the end gives '\0', which starts no token, so the lookahead by one or two
    // characters needs no bounds test of its own.
    char At(size_t i) const { return i < size_ ? static_cast<char>(data_[i]) : '\0'; }

    Token NextText() {
        Token token;
        for (;;) {
            // Whitespace and comments may alternate, hence the outer loop: a comment is skipped up
            // to its newline, which the next round takes as whitespace.
            while (pos_ < size_ && (data_[pos_] == ' ' || data_[pos_] == '\t' || data_[pos_] == '\r' ||
                                    data_[pos_] == '\n' || data_[pos_] == '\f' || data_[pos_] == '\v'))
                ++pos_;
            if (pos_ == size_) return token;  // End
            const char c = At(pos_);
            if (c == '#' || (c == '/' && At(pos_ + 1) == '/')) {
                while (pos_ < size_ && data_[pos_] != '\n') ++pos_;
                continue;
            }
            break;
        }
        const char c = At(pos_);
        if (c == '{' || c == '}') {
            ++pos_;
            token.kind = c == '{' ? TokenKind::OpenBrace : TokenKind::CloseBrace;
            return token;
        }
        if (c == ';' || c == ',') {
            ++pos_;
            token.kind = TokenKind::Separator;
            return token;
        }
        if (c == '<') {
            // The closing '>' must come within 64 bytes, so a stray '<' is reported near where it
            // stands instead of swallowing text up to some distant '>'.
            const size_t close = Find('>', pos_ + 1, 64);
            pos_ = close + 1;
            token.kind = TokenKind::Guid;
            return token;
        }
        if (c == '"') {
            // A string runs to the next quote, wherever that is, and backslashes are kept as plain
            // characters, so Windows paths come through unchanged. With the opening quote at 10
            // and the closing one at 16, the text is the 16 - 10 - 1 = 5 characters between them.
            const size_t close = Find('"', pos_ + 1, size_);
            token.kind = TokenKind::String;
            token.text.assign(reinterpret_cast<const char*>(data_ + pos_ + 1), close - pos_ - 1);
            pos_ = close + 1;
            return token;
        }
        // A sign or a point begins a number only if a digit follows, as in "-1", ".5" or "-.5". A
        // point by itself falls through to Other below, and a sign by itself is refused as an
        // unexpected character.
        if (IsDigit(c) || (c == '.' && IsDigit(At(pos_ + 1))) ||
            ((c == '-' || c == '+') && (IsDigit(At(pos_ + 1)) || (At(pos_ + 1) == '.' && IsDigit(At(pos_ + 2)))))) {
            return Number();
        }
        if (IsNameStart(c)) {
            // Digits and '-' are allowed after the first character, so a name such as "Box-01"
            // stays one token.
            const size_t start = pos_;
            while (pos_ < size_ && (IsNameStart(At(pos_)) || IsDigit(At(pos_)) || At(pos_) == '-')) ++pos_;
            token.kind = TokenKind::Name;
            token.text.assign(reinterpret_cast<const char*>(data_ + start), pos_ - start);
            return token;
        }
        if (c == '[' || c == ']' || c == '(' || c == ')' || c == '.' || c == '>') {
            ++pos_;
            token.kind = TokenKind::Other;
            return token;
        }
        Fail(XFileError::Malformed, std::string("unexpected character '") + c + "' in a text image");
    }

    // Position of `wanted` within `limit` bytes from `from`.
    size_t Find(char wanted, size_t from, size_t limit) const {
        const size_t end = std::min(size_, from + limit);
        for (size_t i = from; i < end; ++i)
            if (static_cast<char>(data_[i]) == wanted) return i;
        // The search either hit the end of the image, which counts as truncation, or used up its
        // limit with bytes still to come, which counts as bad syntax.
        if (end == size_) Fail(XFileError::Truncated, std::string("the image ends before '") + wanted + "'");
        Fail(XFileError::Malformed, std::string("no closing '") + wanted + "'");
    }

    Token Number() {
        // Copied into a bounded, terminated buffer: strtod must not run past the image.
        char buffer[64];
        size_t length = 0;
        bool isFloat = false;
        while (pos_ < size_ && length < sizeof buffer - 1) {
            const char c = At(pos_);
            // A sign belongs to the number at its start or right after an exponent letter.
            // "1.5e-3" is thus one token, while "1-2" gives 1 and then -2.
            const bool exponentSign = (c == '-' || c == '+') && length > 0 &&
                                      (buffer[length - 1] == 'e' || buffer[length - 1] == 'E');
            if (IsDigit(c) || ((c == '-' || c == '+') && length == 0) || exponentSign) {
            } else if (c == '.' || c == 'e' || c == 'E') {
                isFloat = true;
            } else {
                break;
            }
            buffer[length++] = c;
            ++pos_;
        }
        buffer[length] = '\0';
        char* end = nullptr;
        Token token;
        token.number = std::strtod(buffer, &end);
        // The loop above checks characters, not grammar. For "1.2.3" strtod stops at the second
        // point, short of the buffer's end, and "1e999" overflows to infinity; both are refused.
        if (end != buffer + length || !std::isfinite(token.number))
            Fail(XFileError::Malformed, std::string("bad number '") + buffer + "'");
        // Integer is kept for values that fit 32 unsigned bits and are written without point or
        // exponent. "-1", "4294967296" and "3.0" become Float, which ReadCount and ReadInteger
        // refuse.
        if (isFloat || token.number < 0 || token.number > 4294967295.0) {
            token.kind = TokenKind::Float;
        } else {
            token.kind = TokenKind::Integer;
            token.integer = static_cast<uint32_t>(token.number);
        }
        return token;
    }

    const uint8_t* data_;
    size_t size_;
    size_t pos_;
    bool binary_;
    bool doubles_;
    // Elements of the current binary list not yet handed out; while it is above zero, pos_ stands
    // at a number and not at a token code.
    uint32_t pendingCount_ = 0;
    bool pendingFloats_ = false;
};

using Matrix = std::array<float, 16>;

// Matrices are stored row by row for row vectors, with the translation in elements 12 to 14.
constexpr Matrix kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// With row vectors the product applies `a` first and `b` second, so a frame's own matrix goes on
// the left and its parent's on the right. Swapping them would turn or scale a child's offset by
// the wrong frame.
Matrix Multiply(const Matrix& a, const Matrix& b) {
    Matrix out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[r * 4 + k] * b[k * 4 + c];
            out[r * 4 + c] = sum;
        }
    return out;
}

// Bounds the recursion through Object, so that a deeply nested image ends in an error instead of
// exhausting the stack.
constexpr int kMaxDepth = 64;
// Keeps indices within 16 bits: the last vertex allowed gets index 65534.
constexpr size_t kMaxVertices = 65535;

// One mesh object as stored: positions, polygons, and the optional per-corner normals,
// per-position texture coordinates and per-face materials.
struct StoredMesh {
    std::vector<std::array<float, 3>> positions;
    // One list per polygon, with three corners or more, each an index into `positions` that
    // ReadFaces has checked.
    std::vector<std::vector<uint32_t>> faces;
    std::vector<std::array<float, 3>> normals;
    // Runs parallel to `faces`, face for face and corner for corner, with indices into `normals`.
    // NormalsBody enforces the match, and Append relies on it.
    std::vector<std::vector<uint32_t>> normalFaces;
    std::vector<std::array<float, 2>> texcoords;
    // Indices into this mesh's own `materials`. The list may be shorter than `faces` or empty.
    std::vector<uint32_t> faceMaterials;
    std::vector<XMeshMaterial> materials;
};

// Reads by recursive descent. Object consumes an object's header and passes on to a body method,
// and each body reads up to and including its own closing brace, so the next token belongs to the
// parent again. A body that left its brace unread would end the parent early. A Reader serves one
// Run, which moves the result out.
class Reader {
public:
    Reader(Tokenizer& tokens) : tokens_(tokens) {}

    XMeshData Run() {
        for (;;) {
            Token token = tokens_.Next();
            if (token.kind == TokenKind::End) break;
            if (token.kind == TokenKind::Separator) continue;
            if (token.kind == TokenKind::Name) {
                // Top-level objects start from the identity transform and have no owning mesh, so
                // mesh parts such as MeshNormals found here are skipped.
                Object(token.text, kIdentity, 0, nullptr);
            } else if (token.kind == TokenKind::OpenBrace) {
                SkipBlock();
            } else {
                Fail(XFileError::Malformed, "a top-level entry is not an object");
            }
        }
        // Tested on indices, not vertices: an image with just materials, or with meshes that have
        // no faces, ends here.
        if (result_.indices.empty()) Fail(XFileError::NoGeometry, "no mesh with faces");
        SortByMaterial();
        return std::move(result_);
    }

private:
    // After the opening brace: everything up to and including the matching closing brace.
    void SkipBlock() {
        // Braces inside quoted strings do not disturb the count, since the tokenizer delivers a
        // string as one token.
        int depth = 1;
        while (depth > 0) {
            const Token token = tokens_.Next();
            if (token.kind == TokenKind::End) Fail(XFileError::Truncated, "the image ends inside an object");
            if (token.kind == TokenKind::OpenBrace) ++depth;
            if (token.kind == TokenKind::CloseBrace) --depth;
        }
    }

    // The object's optional name and GUID up to its opening brace.
    std::string OpenObject() {
        std::string name;
        for (;;) {
            const Token token = tokens_.Next();
            if (token.kind == TokenKind::OpenBrace) return name;
            // The first name is kept and GUIDs are passed over; a second name before the brace is
            // an error.
            if (token.kind == TokenKind::Name && name.empty()) {
                name = token.text;
            } else if (token.kind != TokenKind::Guid) {
                if (token.kind == TokenKind::End) Fail(XFileError::Truncated, "the image ends before an object");
                Fail(XFileError::Malformed, "an object's header is followed by no '{'");
            }
        }
    }

    // The object of type `type` whose name token has been read; `owner` is the mesh whose
    // children are being read.
    void Object(const std::string& type, const Matrix& transform, int depth, StoredMesh* owner) {
        // Each nested object adds at least one level, so this one test covers frames, meshes and
        // unknown children alike.
        if (depth > kMaxDepth) Fail(XFileError::Malformed, "objects nested too deeply");
        if (type == "template") {
            // A template's name comes straight before its brace, and its body is a declaration and
            // not data, so it is skipped by counting braces.
            tokens_.Next();  // the template's name
            const Token brace = tokens_.Next();
            if (brace.kind != TokenKind::OpenBrace) Fail(XFileError::Malformed, "a template without '{'");
            SkipBlock();
            return;
        }
        // The header is consumed before the type is looked at, so every branch below starts just
        // behind the opening brace, SkipBlock included.
        const std::string name = OpenObject();
        if (type == "Frame") {
            FrameBody(transform, depth);
        } else if (type == "Mesh") {
            MeshBody(transform, depth);
        } else if (type == "MeshNormals" && owner) {
            NormalsBody(*owner, depth);
        } else if (type == "MeshTextureCoords" && owner) {
            TexcoordsBody(*owner, depth);
        } else if (type == "DeclData" && owner) {
            DeclDataBody(*owner, depth);
        } else if (type == "MeshMaterialList" && owner) {
            MaterialListBody(*owner, depth);
        } else if (type == "Material") {
            // Materials outside a material list are found by name from the lists' references.
            XMeshMaterial material = MaterialBody(depth);
            // A later material of the same name replaces the earlier one. Nameless ones are read
            // but dropped, as no reference could name them.
            if (!name.empty()) namedMaterials_[name] = std::move(material);
        } else {
            SkipBlock();
        }
    }

    // Separators between values are optional in both encodings.
    Token NextValue() {
        for (;;) {
            Token token = tokens_.Next();
            if (token.kind == TokenKind::Separator) continue;
            // Inside an object the end of input is an error, unlike between top-level objects,
            // where Run takes it as the regular end.
            if (token.kind == TokenKind::End) Fail(XFileError::Truncated, "the image ends inside an object's data");
            return token;
        }
    }

    uint32_t ReadCount() {
        const Token token = NextValue();
        if (token.kind != TokenKind::Integer) Fail(XFileError::Malformed, "a count is not an integer");
        // Callers resize vectors to this count before reading the elements, so a forged count must
        // fail here and not in a huge allocation. Zero passes.
        if (token.integer > tokens_.RemainingElementsAtMost())
            Fail(XFileError::Truncated, "a count of " + std::to_string(token.integer) + " exceeds the image");
        return token.integer;
    }

    uint32_t ReadInteger() {
        const Token token = NextValue();
        if (token.kind != TokenKind::Integer) Fail(XFileError::Malformed, "an index is not an integer");
        return token.integer;
    }

    float ReadFloat() {
        const Token token = NextValue();
        // Integers are accepted too, because a text file may write a whole number such as "1"
        // without a point.
        if (token.kind != TokenKind::Float && token.kind != TokenKind::Integer)
            Fail(XFileError::Malformed, "a number was expected");
        return static_cast<float>(token.number);
    }

    // Child objects up to the closing brace; references ("{ name }") are skipped unless the
    // owner is a material list, which resolves them.
    template <class OnObject, class OnReference>
    void Children(OnObject onObject, OnReference onReference) {
        // Called once an object's own values are read. `onObject` gets the child's type name with
        // the header still unread, and must consume the child through its closing brace.
        // `onReference` runs after the reference's closing brace, with an empty name if it held
        // just a GUID.
        for (;;) {
            const Token token = NextValue();
            if (token.kind == TokenKind::CloseBrace) return;
            if (token.kind == TokenKind::Name) {
                onObject(token.text);
            } else if (token.kind == TokenKind::OpenBrace) {
                std::string referenced;
                for (;;) {
                    const Token inner = NextValue();
                    if (inner.kind == TokenKind::CloseBrace) break;
                    if (inner.kind == TokenKind::Name && referenced.empty()) referenced = inner.text;
                    else if (inner.kind != TokenKind::Guid) Fail(XFileError::Malformed, "a bad reference");
                }
                onReference(referenced);
            } else {
                Fail(XFileError::Malformed, "unexpected data after an object's values");
            }
        }
    }

    void FrameBody(const Matrix& parent, int depth) {
        Matrix local = kIdentity;
        // The transformation matrix precedes the meshes in practice but may come anywhere: the
        // frame's meshes are read with the matrix known so far, which is what files rely on.
        Children(
            [&](const std::string& type) {
                if (type == "FrameTransformMatrix") {
                    OpenObject();
                    for (float& value : local) value = ReadFloat();
                    SkipChildren(depth);
                } else {
                    // The product is formed anew for each child, so nested frames accumulate their
                    // transforms: a mesh two frames deep gets inner * outer. Meshes below a frame
                    // have no owner, since a frame is not a mesh.
                    Object(type, Multiply(local, parent), depth + 1, nullptr);
                }
            },
            [](const std::string&) {});
    }

    void MeshBody(const Matrix& transform, int depth) {
        StoredMesh mesh;
        // The order is fixed: positions first, as their count bounds the face indices, then faces,
        // as the normals and materials among the children are checked against them. Append waits
        // for the children because normals decide how vertices are split.
        const uint32_t vertexCount = ReadCount();
        mesh.positions.resize(vertexCount);
        for (auto& p : mesh.positions)
            for (float& value : p) value = ReadFloat();
        mesh.faces = ReadFaces(vertexCount, "a face");
        Children([&](const std::string& type) { Object(type, transform, depth + 1, &mesh); },
                 [](const std::string&) {});
        Append(mesh, transform);
    }

    std::vector<std::vector<uint32_t>> ReadFaces(uint32_t indexLimit, const char* what) {
        // Serves position faces and normal faces alike. `indexLimit` is the number of positions or
        // normals, and checking each index here is what lets Append use it without a test.
        const uint32_t faceCount = ReadCount();
        std::vector<std::vector<uint32_t>> faces(faceCount);
        for (auto& face : faces) {
            const uint32_t corners = ReadCount();
            if (corners < 3) Fail(XFileError::Malformed, std::string(what) + " with fewer than three corners");
            face.resize(corners);
            for (uint32_t& index : face) {
                index = ReadInteger();
                if (index >= indexLimit) Fail(XFileError::Malformed, std::string(what) + " names a missing vertex");
            }
        }
        return faces;
    }

    // Whatever follows an object's values up to its closing brace, read and dropped.
    void SkipChildren(int depth) {
        // Children still pass through Object, with no owner and the identity transform. Mesh parts
        // are skipped by their braces, while a named material is recorded for later references.
        Children([&](const std::string& type) { Object(type, kIdentity, depth + 1, nullptr); }, [](const std::string&) {});
    }

    void NormalsBody(StoredMesh& mesh, int depth) {
        const uint32_t count = ReadCount();
        mesh.normals.resize(count);
        for (auto& n : mesh.normals)
            for (float& value : n) value = ReadFloat();
        mesh.normalFaces = ReadFaces(count, "a normal face");
        // Both comparisons are needed because Append looks up normalFaces[f][c] with the face and
        // corner numbers of `faces`.
        if (mesh.normalFaces.size() != mesh.faces.size())
            Fail(XFileError::Malformed, "the normals describe another number of faces");
        for (size_t f = 0; f < mesh.faces.size(); ++f)
            if (mesh.normalFaces[f].size() != mesh.faces[f].size())
                Fail(XFileError::Malformed, "a normal face has another number of corners");
        SkipChildren(depth);
    }

    void TexcoordsBody(StoredMesh& mesh, int depth) {
        const uint32_t count = ReadCount();
        // Append looks coordinates up by position index, so there must be one pair for each
        // position.
        if (count != mesh.positions.size())
            Fail(XFileError::Malformed, "the texture coordinates do not match the vertices");
        mesh.texcoords.resize(count);
        for (auto& t : mesh.texcoords)
            for (float& value : t) value = ReadFloat();
        SkipChildren(depth);
    }

    // Vertex data in a declaration's layout: per vertex, its elements in order, each a whole
    // number of DWORDs. Texture coordinate set 0 is taken from it (as two floats, or two
    // half floats); the other elements are skipped.
    void DeclDataBody(StoredMesh& mesh, int depth) {
        // The elements are described first and the data follow as one list of integers. If a mesh
        // has MeshTextureCoords as well, the coordinates read later replace the earlier ones.
        const uint32_t elementCount = ReadCount();
        struct Element {
            uint32_t type, usage, usageIndex;
        };
        // Sized once and not grown afterwards, so the pointer kept in `texcoords` stays valid.
        std::vector<Element> elements(elementCount);
        uint32_t stride = 0;  // DWORDs a vertex
        uint32_t texcoordOffset = 0;
        const Element* texcoords = nullptr;
        for (Element& e : elements) {
            e.type = ReadInteger();
            ReadInteger();  // method
            e.usage = ReadInteger();
            e.usageIndex = ReadInteger();
            const uint32_t size = DeclTypeDwords(e.type);
            if (size == 0) Fail(XFileError::Malformed, "a declaration element of unknown type " + std::to_string(e.type));
            // The first matching element wins. Its offset is the stride summed before its own size
            // is added: after a three-float element (3 DWORDs), a two-float one sits at offset 3
            // and makes the stride 5.
            if (e.usage == kUsageTexcoord && e.usageIndex == 0 && !texcoords &&
                (e.type == kDeclFloat2 || e.type == kDeclFloat16x2)) {
                texcoords = &e;
                texcoordOffset = stride;
            }
            stride += size;
        }
        const uint32_t dwordCount = ReadCount();
        // Multiplied in 64 bits so that a large stride cannot wrap to a matching count. Equality
        // keeps the reads below inside `data`: with stride 5 and offset 3, vertex 2 starts at
        // DWORD 13.
        if (static_cast<uint64_t>(stride) * mesh.positions.size() != dwordCount)
            Fail(XFileError::Malformed, "the declaration data do not match the vertices");
        std::vector<uint32_t> data(dwordCount);
        for (uint32_t& value : data) value = ReadInteger();
        if (texcoords) {
            mesh.texcoords.resize(mesh.positions.size());
            for (size_t v = 0; v < mesh.positions.size(); ++v) {
                const uint32_t* at = data.data() + v * stride + texcoordOffset;
                // The list holds floats as the integers of their bit patterns, so they are copied
                // bit for bit; a cast would convert the number instead.
                if (texcoords->type == kDeclFloat2) {
                    std::memcpy(&mesh.texcoords[v][0], at, 4);
                    std::memcpy(&mesh.texcoords[v][1], at + 1, 4);
                } else {
                    // Both half floats share one DWORD, u in the low 16 bits and v in the high
                    // ones.
                    mesh.texcoords[v][0] = HalfToFloat(static_cast<uint16_t>(at[0] & 0xFFFF));
                    mesh.texcoords[v][1] = HalfToFloat(static_cast<uint16_t>(at[0] >> 16));
                }
            }
        }
        SkipChildren(depth);
    }

    static constexpr uint32_t kDeclFloat2 = 1, kDeclFloat16x2 = 15, kUsageTexcoord = 5;

    // The size in DWORDs of a declaration type (D3DDECLTYPE), 0 for an unknown one.
    static uint32_t DeclTypeDwords(uint32_t type) {
        // Indexed by type number, 0 to 16. No known type has size 0, which leaves 0 free to mean
        // unknown; DeclDataBody then refuses the element, as it could not tell where the next one
        // starts.
        static constexpr uint32_t sizes[] = {1, 2, 3, 4, 1, 1, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1, 2};
        return type < std::size(sizes) ? sizes[type] : 0;
    }

    static float HalfToFloat(uint16_t half) {
        // Splits the half into 1 sign, 5 exponent and 10 mantissa bits. A normal value is (1024 +
        // mantissa) * 2^(exponent - 25): 0x3C00 has exponent 15 and mantissa 0, giving 1024 / 1024
        // = 1, and 0xC000 gives -2. Exponent 0 means zero or a subnormal without the implied 1024,
        // and 31 means infinity or NaN.
        const uint32_t sign = (half >> 15) & 1, exponent = (half >> 10) & 0x1F, mantissa = half & 0x3FF;
        float value;
        if (exponent == 0) value = std::ldexp(static_cast<float>(mantissa), -24);
        else if (exponent == 31) value = mantissa ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
        else value = std::ldexp(static_cast<float>(mantissa | 0x400), static_cast<int>(exponent) - 25);
        return sign ? -value : value;
    }

    void MaterialListBody(StoredMesh& mesh, int depth) {
        const uint32_t materialCount = ReadCount();
        const uint32_t indexCount = ReadCount();
        // Fewer indices than faces are allowed; Append fills in the remaining faces.
        if (indexCount > mesh.faces.size()) Fail(XFileError::Malformed, "more material indices than faces");
        mesh.faceMaterials.resize(indexCount);
        for (uint32_t& index : mesh.faceMaterials) {
            index = ReadInteger();
            if (index >= materialCount) Fail(XFileError::Malformed, "a face names a missing material");
        }
        Children(
            [&](const std::string& type) {
                // Children of other types have no place in the list, so they go through Object
                // without an owner and add no entry.
                if (type != "Material") return Object(type, kIdentity, depth + 1, nullptr);
                OpenObject();
                // A material's place in the list is its index, so inline materials and references
                // are appended in file order. The name of an inline material is dropped, which
                // means references cannot find it.
                mesh.materials.push_back(MaterialBody(depth + 1));
            },
                 [&](const std::string& name) {
                     // The lookup happens as the reference is read, so it finds materials defined
                     // earlier in the file. An unknown name still adds a default entry, or the
                     // materials after it would move down one index.
                     const auto found = namedMaterials_.find(name);
                     mesh.materials.push_back(found != namedMaterials_.end() ? found->second : XMeshMaterial{});
                 });
        // Fills up with defaults or cuts the surplus, so that each face index, already checked
        // against materialCount, has an entry.
        mesh.materials.resize(materialCount);
    }

    XMeshMaterial MaterialBody(int depth) {
        XMeshMaterial material;
        // Expects the opening brace to have been consumed. The values come in a fixed order
        // without labels, so these four reads must keep their sequence.
        for (float& value : material.diffuse) value = ReadFloat();
        material.power = ReadFloat();
        for (float& value : material.specular) value = ReadFloat();
        for (float& value : material.emissive) value = ReadFloat();
        Children(
            [&](const std::string& type) {
                // Files use both spellings. If a material holds several such objects, the last one
                // read stays.
                if (type == "TextureFilename" || type == "TextureFileName") {
                    OpenObject();
                    const Token text = NextValue();
                    if (text.kind != TokenKind::String) Fail(XFileError::Malformed, "a texture name is not a string");
                    material.textureFile = text.text;
                    SkipChildren(depth);
                } else {
                    Object(type, kIdentity, depth + 1, nullptr);
                }
            },
            [](const std::string&) {});
        return material;
    }

    // Adds a stored mesh's polygons as triangles: a corner is a (position, normal) pair, so
    // positions with several normals become several vertices.
    void Append(const StoredMesh& mesh, const Matrix& m) {
        // Taken before the mesh's materials are added, as it turns mesh indices into indices of
        // the whole result: if earlier meshes brought 2 materials, this mesh's material 1 becomes
        // 3.
        const uint32_t materialBase = static_cast<uint32_t>(result_.materials.size());
        const bool withNormals = !mesh.normals.empty();
        result_.fileHadNormals = result_.fileHadNormals || withNormals;
        // A mesh without materials gets one default entry, so index 0 used for its faces below
        // exists.
        if (mesh.materials.empty()) {
            result_.materials.push_back(XMeshMaterial{});
        } else {
            result_.materials.insert(result_.materials.end(), mesh.materials.begin(), mesh.materials.end());
        }
        const size_t firstVertex = result_.vertices.size();
        // Maps a (position, normal) pair to its vertex and is new for each mesh, so meshes do not
        // share vertices; ComputeNormals depends on that. A cube with 8 positions and 6 face
        // normals has 3 pairs at each position and becomes 24 vertices.
        std::map<std::pair<uint32_t, uint32_t>, uint16_t> corners;
        for (size_t f = 0; f < mesh.faces.size(); ++f) {
            const auto& face = mesh.faces[f];
            std::vector<uint16_t> polygon;
            for (size_t c = 0; c < face.size(); ++c) {
                const uint32_t p = face[c];
                const uint32_t n = withNormals ? mesh.normalFaces[f][c] : 0;
                // Inserts a placeholder 0 or finds the existing entry in one lookup; a new entry
                // gets its real index below.
                auto [it, added] = corners.try_emplace({p, n}, 0);
                if (added) {
                    if (result_.vertices.size() >= kMaxVertices)
                        Fail(XFileError::TooLarge, "more than 65535 vertices");
                    it->second = static_cast<uint16_t>(result_.vertices.size());
                    XMeshVertex v{};
                    const auto& pos = mesh.positions[p];
                    // Row vector times matrix, with w taken as 1: given an identity matrix whose
                    // m[12] is 5, x = 2 becomes 7. Normals need no transform, as they are computed
                    // afterwards from these positions.
                    v.x = pos[0] * m[0] + pos[1] * m[4] + pos[2] * m[8] + m[12];
                    v.y = pos[0] * m[1] + pos[1] * m[5] + pos[2] * m[9] + m[13];
                    v.z = pos[0] * m[2] + pos[1] * m[6] + pos[2] * m[10] + m[14];
                    if (!mesh.texcoords.empty()) {
                        v.u = mesh.texcoords[p][0];
                        v.v = mesh.texcoords[p][1];
                    }
                    result_.vertices.push_back(v);
                }
                polygon.push_back(it->second);
            }
            // Materials not listed for the last faces repeat the last listed one.
            uint32_t material = 0;
            // With 3 listed indices, face 5 takes entry min(5, 2) = 2. Without a list the face
            // keeps material 0 of its mesh.
            if (!mesh.faceMaterials.empty()) material = mesh.faceMaterials[std::min(f, mesh.faceMaterials.size() - 1)];
            // Cuts the polygon into a fan around its first corner and keeps the winding: corners 0
            // 1 2 3 give 0 1 2 and 0 2 3. Each triangle gets its own faceMaterial_ entry, so that
            // list stays in step with the index triples.
            for (size_t c = 1; c + 1 < polygon.size(); ++c) {
                result_.indices.push_back(polygon[0]);
                result_.indices.push_back(polygon[c]);
                result_.indices.push_back(polygon[c + 1]);
                faceMaterial_.push_back(materialBase + material);
            }
        }
        // The file's normals only tell which corners of a position are separate vertices; the
        // normals themselves are computed from the faces, as the meshes were made to be drawn.
        ComputeNormals(firstVertex);
    }

    // Normals for the vertices from firstVertex on: the unit normals of the faces that reference
    // each vertex, weighted by the face's angle at that corner, summed and made unit length (a
    // position split into several vertices gets one normal per vertex, from its own faces).
    void ComputeNormals(size_t firstVertex) {
        auto& v = result_.vertices;
        // The normals are sums, so they must start at zero; vertices touched just by degenerate
        // faces keep 0, 0, 0.
        for (size_t k = firstVertex; k < v.size(); ++k) v[k].nx = v[k].ny = v[k].nz = 0.0f;
        const auto sub = [&](uint16_t to, uint16_t from) {
            // Widened to double before subtracting, which keeps the precision of short edges far
            // from the origin.
            return std::array<double, 3>{double(v[to].x) - v[from].x, double(v[to].y) - v[from].y, double(v[to].z) - v[from].z};
        };
        const auto length = [](const std::array<double, 3>& a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); };
        for (size_t i = 0; i + 2 < result_.indices.size(); i += 3) {
            const uint16_t corner[3] = {result_.indices[i], result_.indices[i + 1], result_.indices[i + 2]};
            // The list also holds the triangles of earlier meshes, whose normals are finished.
            // Testing one corner is enough, because a triangle's vertices all come from the same
            // mesh.
            if (corner[0] < firstVertex) continue;
            const auto e1 = sub(corner[1], corner[0]), e2 = sub(corner[2], corner[0]);
            // The cross product of two edges, so the winding order decides which side the normal
            // points to.
            std::array<double, 3> n = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
            const double nl = length(n);
            if (nl <= 0.0) continue;  // a degenerate face has no direction
            for (double& c : n) c /= nl;
            for (int k = 0; k < 3; ++k) {
                // The two edges that leave corner k. Weighting by the angle between them makes the
                // result independent of how a polygon was cut: a square's corner on the diagonal
                // gets 45 + 45 degrees, the same 90 as an uncut corner.
                const auto a = sub(corner[(k + 1) % 3], corner[k]), b = sub(corner[(k + 2) % 3], corner[k]);
                const double la = length(a), lb = length(b);
                if (la <= 0.0 || lb <= 0.0) continue;
                // Rounding can push the quotient slightly past 1 or -1, where acos would return
                // NaN and spoil the whole sum.
                const double cosine = std::clamp((a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb), -1.0, 1.0);
                const double angle = std::acos(cosine);
                XMeshVertex& target = v[corner[k]];
                target.nx += static_cast<float>(n[0] * angle);
                target.ny += static_cast<float>(n[1] * angle);
                target.nz += static_cast<float>(n[2] * angle);
            }
        }
        for (size_t k = firstVertex; k < v.size(); ++k) {
            const float l = std::sqrt(v[k].nx * v[k].nx + v[k].ny * v[k].ny + v[k].nz * v[k].nz);
            // Opposing faces can cancel to zero; such a normal is left as it is, since dividing by
            // its length would give NaN.
            if (l > 0) {
                v[k].nx /= l;
                v[k].ny /= l;
                v[k].nz /= l;
            }
        }
    }

    // Faces grouped by material (stable within a material), one subset per material in use.
    void SortByMaterial() {
        // Sorts a list of face numbers instead of the triangles themselves, then copies the
        // triples in that order. Face materials 1, 0, 1, 0 give the order 1, 3, 0, 2 and two
        // subsets: material 0 from face 0 with 2 faces, and material 1 from face 2 with 2 faces.
        const size_t faces = faceMaterial_.size();
        std::vector<uint32_t> order(faces);
        for (size_t i = 0; i < faces; ++i) order[i] = static_cast<uint32_t>(i);
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return faceMaterial_[a] < faceMaterial_[b]; });
        std::vector<uint16_t> sorted;
        sorted.reserve(result_.indices.size());
        for (size_t i = 0; i < faces; ++i) {
            const uint32_t f = order[i];
            sorted.insert(sorted.end(), result_.indices.begin() + f * 3, result_.indices.begin() + f * 3 + 3);
            const uint32_t material = faceMaterial_[f];
            // After sorting, equal materials are neighbours, so a change of material is all that
            // opens a subset. Materials no face uses get none.
            if (result_.subsets.empty() || result_.subsets.back().material != material)
                result_.subsets.push_back({material, static_cast<uint32_t>(i), 0});
            ++result_.subsets.back().faceCount;
        }
        result_.indices = std::move(sorted);
    }

    // Not owned; the tokenizer must outlive the reader.
    Tokenizer& tokens_;
    XMeshData result_;
    // One entry per triangle, in the order Append adds them, holding the material's index in the
    // whole result. SortByMaterial reorders the indices but not this list, so it must not run
    // twice.
    std::vector<uint32_t> faceMaterial_;
    std::map<std::string, XMeshMaterial> namedMaterials_;
};

// Compressed images ("tzip", "bzip"): after the 16-byte header, the size of the whole
// uncompressed image (header included), then blocks of: uncompressed size (16 bits),
// compressed size (16 bits, counting the "CK" that opens the block) and the block, a deflate
// stream that may refer back to everything uncompressed before it (up to 32 KiB).
constexpr size_t kMaxUncompressedBytes = 64u << 20;
// The furthest back a deflate stream can refer, and so the most history worth handing to the next
// block.
constexpr size_t kDeflateWindow = 32768;

// On success `out` holds the uncompressed image without its 16-byte header; on failure `message`
// says why and `out` may hold the blocks done so far.
bool Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string& message) {
    out.clear();
    if (size < 20) {
        message = "a compressed image without its size";
        return false;
    }
    uint32_t total;
    std::memcpy(&total, data + 16, 4);
    // The test for less than 16 has to come first, or total - 16 would wrap. The upper limit
    // applies before anything is reserved for a size that the file merely claims.
    if (total < 16 || total - 16 > kMaxUncompressedBytes) {
        message = "a compressed image of implausible size " + std::to_string(total);
        return false;
    }
    const size_t wanted = total - 16;
    out.reserve(wanted);
    z_stream z{};
    // Negative window bits select raw deflate, as the blocks carry neither zlib header nor
    // checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
        message = "no decompressor";
        return false;
    }
    size_t pos = 20;
    bool ok = true;
    while (ok && out.size() < wanted) {
        if (size - pos < 4) {
            message = "the compressed image ends before its size is reached";
            ok = false;
            break;
        }
        uint16_t plain, packed;
        std::memcpy(&plain, data + pos, 2);
        std::memcpy(&packed, data + pos + 2, 2);
        pos += 4;
        // The order matters: `packed` is compared with the remaining bytes before the two
        // signature bytes are read. A block must produce something, and no more than is still
        // missing from the stated size.
        if (packed < 2 || size - pos < packed || data[pos] != 'C' || data[pos + 1] != 'K' || plain == 0 ||
            plain > wanted - out.size()) {
            message = "a damaged compressed block";
            ok = false;
            break;
        }
        // Each block is a stream of its own, so the state is reset, which also forgets the window.
        // The earlier output is therefore supplied again as a dictionary: with 40000 bytes done,
        // it is the 32768 from offset 7232 on.
        inflateReset(&z);
        if (!out.empty()) {
            const size_t history = std::min(out.size(), kDeflateWindow);
            inflateSetDictionary(&z, out.data() + out.size() - history, static_cast<uInt>(history));
        }
        const size_t start = out.size();
        out.resize(start + plain);
        // Skips the two signature bytes, which `packed` counts: a block with packed = 102 has 100
        // bytes of deflate data. The const_cast serves zlib's parameter type; inflate just reads
        // the input.
        z.next_in = const_cast<Bytef*>(data + pos + 2);
        z.avail_in = packed - 2u;
        z.next_out = out.data() + start;
        z.avail_out = plain;
        const int result = inflate(&z, Z_FINISH);
        // With the output space exactly full, zlib may stop before it has seen the end of the
        // stream and report Z_BUF_ERROR or Z_OK. What counts is that all `plain` bytes were
        // written, hence the test of avail_out.
        if ((result != Z_STREAM_END && result != Z_BUF_ERROR && result != Z_OK) || z.avail_out != 0) {
            message = "a compressed block does not decompress to its size";
            ok = false;
        }
        pos += packed;
    }
    // Failures in the loop clear `ok` instead of returning, so that the decompressor's memory is
    // released here in each case.
    inflateEnd(&z);
    return ok;
}

}  // namespace

XFileResult ReadXFileMesh(const void* data, size_t size) {
    XFileResult result;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The size test precedes the comparison and also covers the encoding and float size fields
    // read below. Bytes 4 to 7 of the header are not examined.
    if (!bytes || size < 16 || std::memcmp(bytes, "xof ", 4) != 0) {
        result.error = XFileError::NotAnXFile;
        result.message = "no .x header";
        return result;
    }
    const std::string format(reinterpret_cast<const char*>(bytes + 8), 4);
    const std::string floats(reinterpret_cast<const char*>(bytes + 12), 4);
    if ((format == "tzip" || format == "bzip") && (floats == "0032" || floats == "0064")) {
        // The uncompressed image is the same header naming the plain encoding, then the body.
        std::vector<uint8_t> image(bytes, bytes + 16);
        std::memcpy(image.data() + 8, format == "tzip" ? "txt " : "bin ", 4);
        std::vector<uint8_t> body;
        // Inflate skips the header, so the body is appended to the rewritten copy. The nested call
        // takes the plain path, as the copy no longer names a compressed encoding, and the
        // recursion ends after one step.
        if (!Inflate(bytes, size, body, result.message)) {
            result.error = XFileError::Compressed;
            return result;
        }
        image.insert(image.end(), body.begin(), body.end());
        return ReadXFileMesh(image.data(), image.size());
    }
    if ((format != "txt " && format != "bin ") || (floats != "0032" && floats != "0064")) {
        result.error = XFileError::NotAnXFile;
        result.message = "unknown .x encoding '" + format + "' / '" + floats + "'";
        return result;
    }
    // Catches the reader's own failures; other exceptions, such as a failed allocation, pass on to
    // the caller. After a failure the mesh is empty and not partly filled.
    try {
        Tokenizer tokens(bytes, size, 16, format == "bin ", floats == "0064");
        Reader reader(tokens);
        result.mesh = reader.Run();
    } catch (const XFileFailure& failure) {
        result.mesh = XMeshData{};
        result.error = failure.error;
        result.message = failure.message;
    }
    return result;
}

// Centres the sphere on the average of the points, which need not give the smallest sphere: x
// values 0, 0 and 3 give centre 1 and radius 2, where 1.5 would do. No points give a zero sphere.
// `stride` is in bytes, with three floats at the start of each step.
void BoundingSphereOf(const void* firstPoint, size_t count, size_t stride, float centre[3], float* radius) {
    centre[0] = centre[1] = centre[2] = 0.0f;
    *radius = 0.0f;
    if (!firstPoint || count == 0) return;
    const auto* base = static_cast<const uint8_t*>(firstPoint);
    auto point = [&](size_t i) {
        std::array<float, 3> p;
        std::memcpy(p.data(), base + i * stride, sizeof p);
        return p;
    };
    // Summed in double, because a float sum over many points would lose the small contributions.
    double sum[3] = {0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
        const auto p = point(i);
        for (int k = 0; k < 3; ++k) sum[k] += p[k];
    }
    for (int k = 0; k < 3; ++k) centre[k] = static_cast<float>(sum[k] / static_cast<double>(count));
    float largest = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const auto p = point(i);
        const float dx = p[0] - centre[0], dy = p[1] - centre[1], dz = p[2] - centre[2];
        // Compares squared distances, so one square root at the end is enough.
        largest = std::max(largest, dx * dx + dy * dy + dz * dz);
    }
    *radius = std::sqrt(largest);
}

// Returns string literals, which the caller must not free. The return after the switch covers
// values outside the enumeration.
const char* XFileErrorName(XFileError error) {
    switch (error) {
    case XFileError::None: return "none";
    case XFileError::NotAnXFile: return "not an .x file";
    case XFileError::Compressed: return "compressed";
    case XFileError::Truncated: return "truncated";
    case XFileError::Malformed: return "malformed";
    case XFileError::TooLarge: return "too large";
    case XFileError::NoGeometry: return "no geometry";
    }
    return "unknown";
}
