/*
 * Finds the "CTAB" comment near the start of Direct3D 9 shader byte code and turns its entries
 * into ShaderConstant records. ReadShaderConstantTable walks the comments behind the version
 * token, wraps the tagged one's payload in a TableBytes view and hands it to ReadTable, which
 * follows offsets to names, types and initial values. Those offsets count from the byte after the
 * tag, so the view starts there. Except for names, TableBytes leaves the range check to its
 * caller, so Fits has to come before the fixed-size reads.
 */
#include "platform/ShaderConstantTable.h"

#include <cstring>

namespace {

constexpr DWORD kCommentToken = 0xFFFE;
constexpr DWORD kTableTag = 0x42415443;  // "CTAB"
constexpr size_t kHeaderBytes = 28;       // size, creator, version, count, entries, flags, target
constexpr size_t kEntryBytes = 20;        // name, set, index, count, reserved, type, default
constexpr size_t kTypeBytes = 16;         // class, type, rows, columns, elements, members, member info
constexpr WORD kClassMatrixRows = 2;

// The table as bytes, read with bounds checks.
class TableBytes {
public:
    TableBytes(const BYTE* bytes, size_t size) : bytes_(bytes), size_(size) {}

    // Compares by subtraction because offset + length could wrap for offsets taken from a damaged
    // table. In a table of 100 bytes, offset 96 with length 4 fits and offset 97 does not.
    bool Fits(size_t offset, size_t length) const { return offset <= size_ && length <= size_ - offset; }
    DWORD Dword(size_t offset) const {
        DWORD value;
        // Copied instead of cast, since an offset from the table need not be aligned.
        std::memcpy(&value, bytes_ + offset, sizeof value);
        return value;
    }
    WORD Word(size_t offset) const {
        WORD value;
        std::memcpy(&value, bytes_ + offset, sizeof value);
        return value;
    }
    // A zero-terminated name inside the table.
    bool Text(size_t offset, std::string& text) const {
        if (offset >= size_) return false;
        const void* zero = std::memchr(bytes_ + offset, 0, size_ - offset);
        if (!zero) return false;
        text.assign(reinterpret_cast<const char*>(bytes_ + offset), static_cast<const BYTE*>(zero) - (bytes_ + offset));
        return true;
    }
    void Floats(size_t offset, size_t count, std::vector<float>& values) const {
        values.resize(count);
        std::memcpy(values.data(), bytes_ + offset, count * sizeof(float));
    }

private:
    const BYTE* bytes_;
    size_t size_;
};

bool ReadTable(const TableBytes& table, std::vector<ShaderConstant>& constants, std::string& error) {
    if (!table.Fits(0, kHeaderBytes)) {
        error = "the constant table is shorter than its header";
        return false;
    }
    const DWORD count = table.Dword(12);
    const DWORD entries = table.Dword(16);
    // The cap keeps the product small: 4096 entries of 20 bytes are 81 920 bytes, which cannot
    // overflow even a 32-bit size_t.
    if (count > 4096 || !table.Fits(entries, size_t{count} * kEntryBytes)) {
        error = "the constant table's entries lie outside it";
        return false;
    }
    for (DWORD i = 0; i < count; ++i) {
        const size_t at = entries + size_t{i} * kEntryBytes;
        ShaderConstant constant;
        if (!table.Text(table.Dword(at), constant.name)) {
            error = "constant " + std::to_string(i) + " has no name inside the table";
            return false;
        }
        const WORD set = table.Word(at + 4);
        if (set > 3) {
            error = "constant '" + constant.name + "' has an unknown register set";
            return false;
        }
        constant.set = static_cast<ShaderConstant::RegisterSet>(set);
        constant.registerIndex = table.Word(at + 6);
        constant.registerCount = table.Word(at + 8);
        const DWORD type = table.Dword(at + 12);
        // A type offset that is zero or out of range is no error; the constant then keeps
        // rowMajorMatrix false.
        if (type && table.Fits(type, kTypeBytes)) constant.rowMajorMatrix = table.Word(type) == kClassMatrixRows;
        const DWORD initial = table.Dword(at + 16);
        if (initial && constant.set == ShaderConstant::RegisterSet::Float4) {
            // A constant of 4 registers needs 16 floats, that is 64 bytes of the table.
            const size_t floats = size_t{constant.registerCount} * 4;
            if (!table.Fits(initial, floats * sizeof(float))) {
                error = "the initial value of '" + constant.name + "' lies outside the table";
                return false;
            }
            table.Floats(initial, floats, constant.defaultValue);
        }
        constants.push_back(std::move(constant));
    }
    return true;
}

}  // namespace

bool ReadShaderConstantTable(const DWORD* code, size_t words, std::vector<ShaderConstant>& constants,
                             std::string& error) {
    constants.clear();
    if (!code || words == 0) {
        error = "no shader code";
        return false;
    }
    // Comments follow the version token; the table is one of them.
    size_t at = 1;
    while (at < words && (code[at] & 0xFFFF) == kCommentToken) {
        // Bits 16 to 30 hold the comment's length in DWORDs without its own token: 0x0005FFFE is
        // followed by 5 DWORDs, so the next token lies 6 further on.
        const size_t length = (code[at] >> 16) & 0x7FFF;
        if (length > words - at - 1) {
            error = "a comment runs past the end of the shader";
            return false;
        }
        if (length >= 1 && code[at + 1] == kTableTag) {
            // The tag counts towards the comment's length but not towards the table, hence length
            // - 1.
            const TableBytes table(reinterpret_cast<const BYTE*>(code + at + 2), (length - 1) * sizeof(DWORD));
            if (!ReadTable(table, constants, error)) {
                // Drops the entries read before the faulty one, so a failure leaves the list
                // empty.
                constants.clear();
                return false;
            }
            return true;
        }
        at += 1 + length;
    }
    return true;
}
