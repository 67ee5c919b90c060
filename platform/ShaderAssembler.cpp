/*
 * Translates Direct3D 9 shader assembly text into the DWORD token stream that the runtime takes.
 * The lexer cuts the text into tokens on demand, and the assembler turns each statement into an
 * instruction token followed by its parameter tokens. The version statement has to come first,
 * because operand counts, register names and the layout of the instruction token depend on it.
 * Statements are collected in separate groups and joined behind the version token at the end. The
 * first error stops the work and leaves a message with a line number and no code.
 */
#include "platform/ShaderAssembler.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Register types of the token stream (the low three bits go to 28..30, the high two to 11..12).
enum RegisterType : DWORD {
    kTemp = 0,
    kInput = 1,
    kConst = 2,
    // One number for two register files: a# in vertex shaders and t# in pixel shaders. The shader
    // kind in the version token tells them apart.
    kAddressOrTexture = 3,
    kRasterOut = 4,
    kAttributeOut = 5,
    // Serves oT# and also the general o# outputs that vertex shaders have from 3.0 on.
    kTexCoordOut = 6,
    kConstInt = 7,
    kColorOut = 8,
    kDepthOut = 9,
    kSampler = 10,
    kConstBool = 14,
    kLoop = 15,
    kMisc = 17,
    kLabel = 18,
    kPredicate = 19,
};

// Set on register and declaration tokens, where instruction tokens leave it clear. The values that
// follow the register of a def, defi or defb are raw bits and do not follow this rule.
constexpr DWORD kParameterBit = 0x80000000u;
constexpr DWORD kRelativeAddressing = 1u << 13;
constexpr DWORD kCoissue = 0x40000000u;
// Two bits per component with x lowest: 0 | 1 << 2 | 2 << 4 | 3 << 6 = 0xE4, which reads x, y, z,
// w unchanged.
constexpr DWORD kIdentitySwizzle = 0xE4u;
constexpr DWORD kOpDcl = 31, kOpDef = 81, kOpDefi = 48, kOpDefb = 47, kOpTex = 66, kOpTexcoord = 64,
                kOpSincos = 37, kOpIfc = 41, kOpBreakc = 45, kOpSetp = 94,
                kOpPhase = 0xFFFD, kOpEnd = 0xFFFF;

// Sampler s3 has type 10, binary 01010: the low bits give 2 << 28 and the high ones 8 << 8, so the
// result is 0x20000803. A number above 0x7FF would lose its upper bits here without notice, so the
// parsers check the range beforehand.
DWORD RegisterBits(DWORD type, DWORD number) {
    return ((type & 7u) << 28) | ((type & 0x18u) << 8) | (number & 0x7FFu);
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The text keeps the spelling of the source so that messages can quote it; the parsers lower it
// themselves before comparing. The line is the one the token starts on.
struct Token {
    enum Kind { Word, Number, Punct, End } kind = End;
    std::string text;
    int line = 1;
};

// Splits the source into words (letters, digits, '_'), numbers and single punctuation marks.
class Lexer {
public:
    // Holds a view and copies nothing, so the source text must outlive the lexer.
    explicit Lexer(std::string_view source) : source_(source) {}

    // False means a malformed token, with the error filled in. The end of the text is not an
    // error: it gives an End token, and does so again on further calls. Line breaks produce no
    // token, so a statement ends where its operand count is used up and may span several lines.
    bool Next(Token& token, std::string& error) {
        SkipSpaceAndComments();
        token.line = line_;
        token.text.clear();
        if (pos_ >= source_.size()) {
            token.kind = Token::End;
            return true;
        }
        const char c = source_[pos_];
        auto isWordChar = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
        // Digits and '_' stay inside a word, so "dcl_2d", "c0_bias" and "ps_1_4" each arrive whole
        // and are taken apart later by Split or ParseVersion.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const size_t start = pos_;
            while (pos_ < source_.size() && isWordChar(source_[pos_])) ++pos_;
            token.kind = Token::Word;
            token.text = source_.substr(start, pos_ - start);
            return true;
        }
        // A '.' starts a number when a digit follows, as in ".5"; otherwise it is punctuation, as
        // in "r0.x". A sign is never taken here, so "1-r0" gives "1", "-" and "r0", which
        // ParseSource needs for the complement.
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && pos_ + 1 < source_.size() && std::isdigit(static_cast<unsigned char>(source_[pos_ + 1])))) {
            const size_t start = pos_;
            while (pos_ < source_.size()) {
                const char d = source_[pos_];
                if (std::isdigit(static_cast<unsigned char>(d)) || d == '.') {
                    ++pos_;
                } else if ((d == 'e' || d == 'E') && pos_ + 1 < source_.size() &&
                           (std::isdigit(static_cast<unsigned char>(source_[pos_ + 1])) ||
                            ((source_[pos_ + 1] == '-' || source_[pos_ + 1] == '+') && pos_ + 2 < source_.size() &&
                             std::isdigit(static_cast<unsigned char>(source_[pos_ + 2]))))) {
                    // Steps over the 'e' and the sign or digit after it; the loop collects the
                    // remaining digits. In "1e-3" this lands on the 3.
                    pos_ += 2;
                } else if (d == 'f' || d == 'F') {
                    // A trailing 'f' stays in the text and ends the number; strtod later stops in
                    // front of it.
                    ++pos_;
                    break;
                } else {
                    break;
                }
            }
            token.kind = Token::Number;
            token.text = source_.substr(start, pos_ - start);
            // Catches a number that runs straight into a word, such as "2d" or "1x", instead of
            // splitting it into two tokens.
            if (pos_ < source_.size() && isWordChar(source_[pos_])) {
                error = "line " + std::to_string(line_) + ": malformed number '" + token.text + "'";
                return false;
            }
            return true;
        }
        if (std::strchr(",.-+[]()!", c)) {
            ++pos_;
            token.kind = Token::Punct;
            token.text = std::string(1, c);
            return true;
        }
        error = "line " + std::to_string(line_) + ": unexpected character '" + std::string(1, c) + "'";
        return false;
    }

private:
    // Leaves the position at the next token or at the end. A ';' or '//' comment stops before its
    // newline, so that the newline branch counts the line; block comments count their own.
    void SkipSpaceAndComments() {
        while (pos_ < source_.size()) {
            const char c = source_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == ';' || (c == '/' && pos_ + 1 < source_.size() && source_[pos_ + 1] == '/')) {
                while (pos_ < source_.size() && source_[pos_] != '\n') ++pos_;
            } else if (c == '/' && pos_ + 1 < source_.size() && source_[pos_ + 1] == '*') {
                pos_ += 2;
                while (pos_ < source_.size() && !(source_[pos_] == '*' && pos_ + 1 < source_.size() && source_[pos_ + 1] == '/')) {
                    if (source_[pos_] == '\n') ++line_;
                    ++pos_;
                }
                // The loop stops on the '*' of the closing mark, so two characters are skipped. A
                // comment that is never closed runs to the end of the text and is accepted.
                pos_ = pos_ < source_.size() ? pos_ + 2 : pos_;
            } else {
                break;
            }
        }
    }

    std::string_view source_;
    size_t pos_ = 0;
    int line_ = 1;
};

// One row per mnemonic. The two counts tell ParseInstruction how many operands to read, and so
// also where the next statement begins.
struct Instruction {
    const char* name;
    DWORD opcode;
    int destinations;
    int sources;
};

// Operand counts as the 2.0 and later versions use them; the 1.x texture instructions and
// sincos differ and are adjusted by version below.
constexpr Instruction kInstructions[] = {
    {"nop", 0, 0, 0},         {"mov", 1, 1, 1},          {"add", 2, 1, 2},          {"sub", 3, 1, 2},
    {"mad", 4, 1, 3},         {"mul", 5, 1, 2},          {"rcp", 6, 1, 1},          {"rsq", 7, 1, 1},
    {"dp3", 8, 1, 2},         {"dp4", 9, 1, 2},          {"min", 10, 1, 2},         {"max", 11, 1, 2},
    {"slt", 12, 1, 2},        {"sge", 13, 1, 2},         {"exp", 14, 1, 1},         {"log", 15, 1, 1},
    {"lit", 16, 1, 1},        {"dst", 17, 1, 2},         {"lrp", 18, 1, 3},         {"frc", 19, 1, 1},
    {"m4x4", 20, 1, 2},       {"m4x3", 21, 1, 2},        {"m3x4", 22, 1, 2},        {"m3x3", 23, 1, 2},
    {"m3x2", 24, 1, 2},       {"call", 25, 0, 1},        {"callnz", 26, 0, 2},      {"loop", 27, 0, 2},
    {"ret", 28, 0, 0},        {"endloop", 29, 0, 0},     {"label", 30, 0, 1},       {"pow", 32, 1, 2},
    {"crs", 33, 1, 2},        {"sgn", 34, 1, 3},         {"abs", 35, 1, 1},         {"nrm", 36, 1, 1},
    {"sincos", 37, 1, 3},     {"rep", 38, 0, 1},         {"endrep", 39, 0, 0},      {"if", 40, 0, 1},
    {"else", 42, 0, 0},       {"endif", 43, 0, 0},       {"break", 44, 0, 0},       {"mova", 46, 1, 1},
    {"texcoord", 64, 1, 0},   {"texcrd", 64, 1, 1},      {"texkill", 65, 1, 0},     {"tex", 66, 1, 0},
    {"texld", 66, 1, 2},      {"texldp", 66, 1, 2},      {"texldb", 66, 1, 2},      {"texbem", 67, 1, 1},
    {"texbeml", 68, 1, 1},    {"texreg2ar", 69, 1, 1},   {"texreg2gb", 70, 1, 1},   {"texm3x2pad", 71, 1, 1},
    {"texm3x2tex", 72, 1, 1}, {"texm3x3pad", 73, 1, 1},  {"texm3x3tex", 74, 1, 1},  {"texm3x3spec", 76, 1, 2},
    {"texm3x3vspec", 77, 1, 1}, {"expp", 78, 1, 1},      {"logp", 79, 1, 1},        {"cnd", 80, 1, 3},
    {"texreg2rgb", 82, 1, 1}, {"texdp3tex", 83, 1, 1},   {"texm3x2depth", 84, 1, 1}, {"texdp3", 85, 1, 1},
    {"texm3x3", 86, 1, 1},    {"texdepth", 87, 1, 0},    {"cmp", 88, 1, 3},         {"bem", 89, 1, 2},
    {"dp2add", 90, 1, 3},     {"dsx", 91, 1, 1},         {"dsy", 92, 1, 1},         {"texldd", 93, 1, 4},
    {"texldl", 95, 1, 2},     {"breakp", 96, 0, 1},      {"phase", kOpPhase, 0, 0},
};

struct NamedValue {
    const char* name;
    DWORD value;
};

// The value lands in bits 16 and up of the instruction token: if_gt is 41 | 1 << 16 = 0x00010029
// before the length is added.
constexpr NamedValue kComparisons[] = {{"gt", 1}, {"eq", 2}, {"ge", 3}, {"lt", 4}, {"ne", 5}, {"le", 6}};
constexpr NamedValue kUsages[] = {{"position", 0}, {"blendweight", 1}, {"blendindices", 2}, {"normal", 3},
                                  {"psize", 4},    {"texcoord", 5},    {"tangent", 6},      {"binormal", 7},
                                  {"tessfactor", 8}, {"positiont", 9}, {"color", 10},       {"fog", 11},
                                  {"depth", 12},   {"sample", 13}};
// Placed from bit 27 of a sampler's declaration token, so "2d" gives 2 << 27 = 0x10000000.
constexpr NamedValue kTextureTypes[] = {{"2d", 2}, {"cube", 3}, {"volume", 4}};
// A signed power of two in four bits: x8 is 3, while the divisions are negative, d2 = -1 = 15, d4
// = -2 = 14 and d8 = -3 = 13.
constexpr NamedValue kShifts[] = {{"x2", 1}, {"x4", 2}, {"x8", 3}, {"d2", 15}, {"d4", 14}, {"d8", 13}};

// Compares whole names and respects case, so callers pass lowered text. An empty result means the
// name is not in the table, which lets a caller try another meaning before it reports an error.
template <size_t N>
std::optional<DWORD> Find(const NamedValue (&table)[N], std::string_view name) {
    for (const NamedValue& entry : table)
        if (name == entry.name) return entry.value;
    return std::nullopt;
}

// A recursive descent parser with one token of lookahead in current_. A parse method starts at the
// current token and, on success, leaves current_ on the first token it did not use. False means
// that error_ is already set, so callers just return it onwards.
class Assembler {
public:
    Assembler(std::string_view source, std::vector<DWORD>& code, std::string& error)
        : lexer_(source), code_(code), error_(error) {}

    bool Run() {
        code_.clear();
        // Loads the first token; ParseVersion and everything after it expect current_ to be
        // filled.
        if (!Advance()) return false;
        if (!ParseVersion()) return false;
        while (current_.kind != Token::End)
            if (!ParseInstruction()) return false;
        // Declarations and definitions go first, grouped by kind, as the platform's assembler
        // lays them out (so that both give the same bytes); the rest keeps its order.
        for (const auto* group : {&declarations_, &samplers_, &floatConstants_, &boolConstants_, &intConstants_, &body_})
            code_.insert(code_.end(), group->begin(), group->end());
        // Closes the stream. The version token already stands at the front, put there by
        // ParseVersion before the groups were appended.
        code_.push_back(kOpEnd);
        return true;
    }

private:
    // Names the line of the lookahead token. Where that may already belong to the next statement,
    // the callers use FailAt with the line they saved at the start.
    bool Fail(const std::string& message) { return FailAt(current_.line, message); }
    bool FailAt(int line, const std::string& message) {
        error_ = "line " + std::to_string(line) + ": " + message;
        return false;
    }
    bool Advance() { return lexer_.Next(current_, error_); }
    bool IsPunct(char c) const { return current_.kind == Token::Punct && current_.text[0] == c; }
    std::string Found() const { return current_.kind == Token::End ? "the end" : "'" + current_.text + "'"; }
    // Consumes the mark when it is there; otherwise the message shows what stood in its place.
    bool Expect(char c) {
        if (!IsPunct(c)) return Fail(std::string("expected '") + c + "', found " + Found());
        return Advance();
    }

    // The length is tested before the single characters are read, so short words cannot be indexed
    // past their end. Versions whose last character is not a digit, such as ps_2_a, are refused
    // along with unknown numbers.
    bool ParseVersion() {
        const std::string word = Lower(current_.text);
        if (current_.kind == Token::Word && word.size() == 6 && (word.compare(0, 3, "vs_") == 0 || word.compare(0, 3, "ps_") == 0) &&
            word[4] == '_' && std::isdigit(static_cast<unsigned char>(word[3])) &&
            std::isdigit(static_cast<unsigned char>(word[5]))) {
            pixel_ = word[0] == 'p';
            major_ = word[3] - '0';
            minor_ = word[5] - '0';
            const bool known = pixel_ ? ((major_ == 1 && minor_ >= 1 && minor_ <= 4) || (major_ >= 2 && major_ <= 3 && minor_ == 0))
                                      : ((major_ == 1 && minor_ == 1) || (major_ >= 2 && major_ <= 3 && minor_ == 0));
            if (!known) return Fail("shader version '" + current_.text + "' is not supported");
            // The upper half tells the shader kind and the lower half the version: ps_2_0 gives
            // 0xFFFF0200 and vs_1_1 gives 0xFFFE0101.
            code_.push_back((pixel_ ? 0xFFFF0000u : 0xFFFE0000u) | (DWORD(major_) << 8) | DWORD(minor_));
            return Advance();
        }
        return Fail("expected a shader version (vs_1_1, vs_2_0, ps_1_1 .. ps_1_4, ps_2_0), found " + Found());
    }

    // Splits "texld_pp" style words at '_' into the base and its suffixes.
    static std::vector<std::string> Split(const std::string& word) {
        // The result has at least one element, so parts[0] can be read without a check. Leading or
        // doubled underscores give empty parts, which the callers then reject as unknown names.
        std::vector<std::string> parts;
        size_t start = 0;
        while (true) {
            const size_t end = word.find('_', start);
            parts.push_back(word.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return parts;
    }

    // Reads one statement. The mnemonic settles opcode and operand counts, its suffixes become a
    // comparison or destination modifiers, and the operands are then read by count. dcl and def
    // forms branch off early because their operands follow other rules.
    bool ParseInstruction() {
        // Saved now because the lookahead moves past the mnemonic, possibly to another line,
        // before most checks run.
        const int line = current_.line;
        DWORD flags = 0;
        if (IsPunct('+')) {
            if (!pixel_ || major_ != 1) return Fail("co-issue '+' exists only in ps_1_x");
            flags |= kCoissue;
            if (!Advance()) return false;
        }
        if (current_.kind != Token::Word) return Fail("expected an instruction, found " + Found());
        // Lowered for the lookups; mnemonic keeps the original spelling for messages.
        const std::vector<std::string> parts = Split(Lower(current_.text));
        const std::string mnemonic = current_.text;
        if (!Advance()) return false;
        const std::string& base = parts[0];
        if (base == "dcl") return ParseDcl(line, parts);
        if (base == "def" || base == "defi" || base == "defb") {
            if (parts.size() != 1) return FailAt(line, "unknown instruction '" + mnemonic + "'");
            return ParseDef(line, base);
        }

        const Instruction* found = nullptr;
        for (const Instruction& entry : kInstructions)
            if (base == entry.name) found = &entry;
        DWORD opcode = found ? found->opcode : 0;
        int destinations = found ? found->destinations : 0;
        int sources = found ? found->sources : 0;
        // Comparison forms: if_gt, break_lt, setp_eq.
        size_t next = 1;
        // The comparison replaces the table's opcode and counts: plain "if" is 40 with one source,
        // "if_gt" is 41 with two. A suffix that is no comparison is left for the modifier loop
        // below to judge, and a setp without a comparison is refused since the table has no plain
        // form.
        if ((base == "if" || base == "break" || base == "setp") && parts.size() > 1) {
            if (auto comparison = Find(kComparisons, parts[1])) {
                opcode = base == "if" ? kOpIfc : base == "break" ? kOpBreakc : kOpSetp;
                destinations = base == "setp" ? 1 : 0;
                sources = 2;
                flags |= *comparison << 16;
                next = 2;
                found = &kInstructions[0];  // any entry: the comparison form is known
            }
        }
        if (!found || (base == "setp" && next != 2)) return FailAt(line, "unknown instruction '" + mnemonic + "'");
        // Runs after the opcode is settled and before any operand is read, because it may lower
        // the number of sources to expect.
        if (!AdjustForVersion(line, base, opcode, sources)) return false;
        // texld, texldp and texldb share opcode 66 and differ in these bits alone, so texldp
        // becomes 0x00010042 before the length is added.
        if (base == "texldp") flags |= 0x00010000u;
        if (base == "texldb") flags |= 0x00020000u;

        DWORD destinationModifiers = 0;
        // Starts behind the comparison suffix if there was one, otherwise directly behind the base
        // name.
        for (; next < parts.size(); ++next) {
            if (!ApplyDestinationModifier(parts[next], destinationModifiers))
                return FailAt(line, "unknown modifier '_" + parts[next] + "' on '" + mnemonic + "'");
        }
        // Without a destination token the modifier bits would have nowhere to go, so "if_pp" is an
        // error.
        if (destinationModifiers && destinations == 0)
            return FailAt(line, "'" + mnemonic + "' writes no register to modify");

        std::vector<DWORD> parameters;
        for (int i = 0; i < destinations; ++i) {
            DWORD token = 0;
            if (!ParseDestination(token)) return false;
            parameters.push_back(token | destinationModifiers);
        }
        for (int i = 0; i < sources; ++i) {
            // A comma separates operands, so the first source needs one only when a destination
            // precedes it: "mov r0, r1" but "if b0". The table has no instruction with two
            // destinations, so the loop above expects no commas.
            if ((destinations > 0 || i > 0) && !Expect(',')) return false;
            if (!ParseSource(parameters)) return false;
        }
        Emit(opcode | flags, parameters);
        return true;
    }

    // The 1.x texture instructions take fewer operands; sincos takes one source from 3.0 on.
    bool AdjustForVersion(int line, const std::string& base, DWORD opcode, int& sources) {
        const bool ps1 = pixel_ && major_ == 1;
        // The texture opcodes run from 64 to 87, but expp, logp, cnd and def (78 to 81) lie inside
        // that range and are taken out again.
        const bool texture = opcode >= 64 && opcode <= 87 && opcode != 78 && opcode != 79 && opcode != 80 && opcode != 81;
        if (texture && !pixel_) return FailAt(line, "'" + base + "' exists only in pixel shaders");
        if (base == "tex" && !(ps1 && minor_ <= 3)) return FailAt(line, "'tex' exists only in ps_1_1 .. ps_1_3; use texld");
        if (base == "texcoord" && !(ps1 && minor_ <= 3)) return FailAt(line, "'texcoord' exists only in ps_1_1 .. ps_1_3");
        if (base == "texcrd" && !(ps1 && minor_ == 4)) return FailAt(line, "'texcrd' exists only in ps_1_4");
        if (base == "texld" && ps1) {
            if (minor_ != 4) return FailAt(line, "'texld' needs ps_1_4 or later; use tex");
            // In ps_1_4 the destination's register number also selects the sampler, so there is no
            // sampler operand to read.
            sources = 1;
        }
        if (base == "phase" && !(ps1 && minor_ == 4)) return FailAt(line, "'phase' exists only in ps_1_4");
        // Before 3.0 the two extra sources are constant registers holding the coefficients of the
        // series.
        if (opcode == kOpSincos && major_ >= 3) sources = 1;
        return true;
    }

    // Saturate, partial precision and centroid are separate bits and can be combined: "_sat_pp"
    // gives 0x00300000. The shift goes into the four bits above them, so "_d2" gives 0x0F000000.
    static bool ApplyDestinationModifier(const std::string& name, DWORD& modifiers) {
        if (name == "sat") modifiers |= 1u << 20;
        else if (name == "pp") modifiers |= 2u << 20;
        else if (name == "centroid") modifiers |= 4u << 20;
        else if (auto shift = Find(kShifts, name)) modifiers |= *shift << 24;
        else return false;
        return true;
    }

    void Emit(DWORD instruction, const std::vector<DWORD>& parameters) { Emit(body_, instruction, parameters); }
    // In 2.0, "mov r0, c0" has two parameter tokens, so its first token is 0x02000001. The largest
    // count is 9, a destination and four sources that each bring an address token, which fits the
    // four bits of the length.
    void Emit(std::vector<DWORD>& group, DWORD instruction, const std::vector<DWORD>& parameters) {
        // From version 2.0 on, the instruction token carries how many tokens follow it.
        if (major_ >= 2) instruction |= DWORD(parameters.size() & 0xF) << 24;
        group.push_back(instruction);
        group.insert(group.end(), parameters.begin(), parameters.end());
    }

    struct Register {
        DWORD type = 0;
        DWORD number = 0;
    };

    // "r0", "oC0", "oPos"... as the shader kind names them.
    bool ParseRegisterName(const std::string& text, Register& reg) {
        const std::string name = Lower(text);
        // Registers whose names carry no number, with the shader kinds that have them.
        struct Fixed {
            const char* name;
            DWORD type, number;
            bool pixel, vertex;
        };
        static constexpr Fixed kFixed[] = {{"opos", kRasterOut, 0, false, true},  {"ofog", kRasterOut, 1, false, true},
                                           {"opts", kRasterOut, 2, false, true},  {"odepth", kDepthOut, 0, true, false},
                                           {"al", kLoop, 0, true, true},          {"vpos", kMisc, 0, true, false},
                                           {"vface", kMisc, 1, true, false}};
        for (const Fixed& fixed : kFixed) {
            if (name == fixed.name) {
                // Leaves the search without an error of its own; the number check below then
                // reports the name as unknown, since none of these names ends in a digit.
                if (pixel_ ? !fixed.pixel : !fixed.vertex) break;
                reg = {fixed.type, fixed.number};
                return true;
            }
        }
        size_t digits = name.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
        // Both a prefix and a number are required. The limit of four digits keeps strtoul far from
        // overflow; the exact upper bound is checked below.
        if (digits == 0 || digits == name.size() || name.size() - digits > 4)
            return Fail("unknown register '" + text + "'");
        const std::string prefix = name.substr(0, digits);
        const DWORD number = static_cast<DWORD>(std::strtoul(name.c_str() + digits, nullptr, 10));
        struct Prefix {
            const char* name;
            DWORD type;
            bool pixel, vertex;
        };
        static constexpr Prefix kPrefixes[] = {
            {"r", kTemp, true, true},        {"v", kInput, true, true},           {"c", kConst, true, true},
            {"t", kAddressOrTexture, true, false}, {"a", kAddressOrTexture, false, true},
            {"od", kAttributeOut, false, true}, {"ot", kTexCoordOut, false, true}, {"o", kTexCoordOut, false, true},
            {"i", kConstInt, true, true},    {"oc", kColorOut, true, false},      {"s", kSampler, true, false},
            {"b", kConstBool, true, true},   {"l", kLabel, true, true},           {"p", kPredicate, true, true},
        };
        for (const Prefix& entry : kPrefixes) {
            // The prefix must match whole, so "oc0" finds "oc" and not "o". The same spelling may
            // be valid in one shader kind and unknown in the other, as t0 and a0 are.
            if (prefix == entry.name && (pixel_ ? entry.pixel : entry.vertex)) {
                if (prefix == "o" && major_ < 3) break;
                // The token has eleven bits for the number, so 2047 is the highest register that
                // can be written.
                if (number > 0x7FF) break;
                reg = {entry.type, number};
                return true;
            }
        }
        return Fail("unknown register '" + text + "' in a " + std::string(pixel_ ? "pixel" : "vertex") + " shader");
    }

    // Reads a word that names a register, optionally with '_modifier' suffixes, returning the
    // register and the suffixes.
    bool ParseRegisterWord(Register& reg, std::vector<std::string>& suffixes) {
        // The lexer delivers "c0_bias" as one word: c0 names the register and "bias" goes to the
        // suffixes. What a suffix means is left to the caller; destinations refuse them and
        // sources turn them into a modifier.
        if (current_.kind != Token::Word) return Fail("expected a register, found " + Found());
        std::vector<std::string> parts = Split(current_.text);
        if (!ParseRegisterName(parts[0], reg)) return false;
        for (size_t i = 1; i < parts.size(); ++i) suffixes.push_back(Lower(parts[i]));
        return Advance();
    }

    // Takes lowered letters from either naming, xyzw or rgba. The -1 for other characters has to
    // be checked before the result is used as a shift.
    static int Component(char c) {
        switch (c) {
        case 'x': case 'r': return 0;
        case 'y': case 'g': return 1;
        case 'z': case 'b': return 2;
        case 'w': case 'a': return 3;
        default: return -1;
        }
    }

    // ".xyz" after a destination: a write mask, components in order.
    bool ParseWriteMask(DWORD& mask) {
        // No mask means that all four components are written.
        mask = 0xF;
        if (!IsPunct('.')) return true;
        if (!Advance()) return false;
        if (current_.kind != Token::Word) return Fail("expected a write mask, found " + Found());
        const std::string letters = Lower(current_.text);
        mask = 0;
        int last = -1;
        for (char c : letters) {
            const int component = Component(c);
            // Since last starts at -1, this one test refuses unknown letters (-1), repeated
            // letters and letters out of order. ".xw" passes and gives 1 | 8 = 9, while ".wx"
            // fails.
            if (component <= last) return Fail("invalid write mask '." + current_.text + "'");
            mask |= 1u << component;
            last = component;
        }
        return Advance();
    }

    // Builds the token without modifiers, which the callers add. "r1.xy" gives 0x80030001: the
    // parameter bit, mask 3 from bit 16 and register number 1. dcl and def use it for their
    // register too, so a mask is accepted there as well.
    bool ParseDestination(DWORD& token) {
        Register reg;
        std::vector<std::string> suffixes;
        if (!ParseRegisterWord(reg, suffixes)) return false;
        if (!suffixes.empty()) return Fail("a destination takes no '_" + suffixes[0] + "'");
        DWORD relative = 0;
        if (IsPunct('[')) return Fail("a destination cannot be addressed relatively here");
        DWORD mask = 0;
        if (!ParseWriteMask(mask)) return false;
        token = kParameterBit | RegisterBits(reg.type, reg.number) | relative | (mask << 16);
        return true;
    }

    // ".xy", ".w": a swizzle; fewer than four letters repeat the last one.
    bool ParseSwizzle(DWORD& swizzle, std::vector<std::string>& suffixes) {
        swizzle = kIdentitySwizzle;
        if (!IsPunct('.')) return true;
        if (!Advance()) return false;
        if (current_.kind != Token::Word) return Fail("expected a swizzle, found " + Found());
        std::vector<std::string> parts = Split(Lower(current_.text));
        const std::string& letters = parts[0];
        if (letters.empty() || letters.size() > 4) return Fail("invalid swizzle '." + current_.text + "'");
        swizzle = 0;
        int component = 0;
        // The last component read carries over into the places that have no letter: ".xy" becomes
        // x, y, y, y = 0x54 and ".w" becomes 0xFF.
        for (size_t i = 0; i < 4; ++i) {
            if (i < letters.size()) {
                component = Component(letters[i]);
                if (component < 0) return Fail("invalid swizzle '." + current_.text + "'");
            }
            swizzle |= DWORD(component) << (2 * i);
        }
        // A modifier written behind the swizzle, as in "r0.x_bx2", arrives in the same word; it
        // joins those found behind the register name.
        for (size_t i = 1; i < parts.size(); ++i) suffixes.push_back(parts[i]);
        return Advance();
    }

    // A source: [-] [1-] [!] register [index] [_modifier] [.swizzle] [_modifier].
    bool ParseSource(std::vector<DWORD>& parameters) {
        // The prefixes exclude one another, and at most one modifier code survives to the token.
        // Signs and suffixes are therefore gathered first and combined further down, once the
        // whole operand has been read.
        bool negate = false, complement = false, logicalNot = false;
        if (IsPunct('-')) {
            negate = true;
            if (!Advance()) return false;
        } else if (current_.kind == Token::Number && current_.text == "1") {
            if (!Advance()) return false;
            if (!IsPunct('-')) return Fail("expected '-' after '1' (complement), found " + Found());
            complement = true;
            if (!Advance()) return false;
        } else if (IsPunct('!')) {
            logicalNot = true;
            if (!Advance()) return false;
        }
        Register reg;
        std::vector<std::string> suffixes;
        DWORD relative = 0;
        bool haveAddressToken = false;
        DWORD addressToken = 0;
        // A "c" without a number is allowed in vertex shaders when an index follows. In a pixel
        // shader it goes through ParseRegisterWord and fails there for want of a number.
        const bool bareConstant = current_.kind == Token::Word && Lower(current_.text) == "c" && !pixel_;
        if (bareConstant) {
            // c[a0.x + n]: the number comes from the index.
            reg = {kConst, 0};
            if (!Advance()) return false;
        } else if (!ParseRegisterWord(reg, suffixes)) {
            return false;
        }
        if (IsPunct('[')) {
            if (!ParseRelativeIndex(reg, relative, haveAddressToken, addressToken)) return false;
            // Behind a ']' the suffix is a word of its own, as in "c[a0.x]_abs". Its leading '_'
            // is dropped so that Split does not produce an empty first part.
            if (current_.kind == Token::Word && current_.text[0] == '_') {
                std::vector<std::string> parts = Split(Lower(current_.text.substr(1)));
                suffixes.insert(suffixes.end(), parts.begin(), parts.end());
                if (!Advance()) return false;
            }
        } else if (bareConstant) {
            return Fail("expected '[' after 'c'");
        }
        DWORD swizzle = 0;
        if (!ParseSwizzle(swizzle, suffixes)) return false;

        // The code goes into bits 24 to 27 of the source token; 0 means the register is read as it
        // is.
        DWORD modifier = 0;
        if (complement) modifier = 6;
        if (logicalNot) modifier = 13;
        for (const std::string& suffix : suffixes) {
            DWORD plain = 0, negated = 0;
            if (suffix == "bias") plain = 2, negated = 3;
            else if (suffix == "bx2") plain = 4, negated = 5;
            else if (suffix == "x2") plain = 7, negated = 8;
            else if (suffix == "dz" || suffix == "db") plain = 9;
            else if (suffix == "dw" || suffix == "da") plain = 10;
            else if (suffix == "abs") plain = 11, negated = 12;
            else return Fail("unknown source modifier '_" + suffix + "'");
            // A nonzero modifier means a complement, a '!' or an earlier suffix has already taken
            // the field. A negated code of 0 marks suffixes without a negative form: "-r0_bx2"
            // gives 5, but "-r0_dz" and "1-r0_bias" are errors.
            if (modifier != 0 || (negate && negated == 0)) return Fail("source modifiers that cannot be combined");
            modifier = negate ? negated : plain;
        }
        // With a suffix, the minus sign is already part of the negated code chosen above, so plain
        // negation applies only without one.
        if (negate && suffixes.empty()) modifier = 1;
        // "-r0" gives 0x81E40000: the parameter bit, modifier 1 and the identity swizzle.
        parameters.push_back(kParameterBit | RegisterBits(reg.type, reg.number) | relative | (swizzle << 16) |
                             (modifier << 24));
        // Must directly follow its register token, because the relative bit there tells the reader
        // to take the next token as the address register.
        if (haveAddressToken) parameters.push_back(addressToken);
        return true;
    }

    // "[a0.x + 5]", "[5 + a0.x]" or "[a0.x]" after a constant register, "[n]" for a plain index.
    bool ParseRelativeIndex(Register& reg, DWORD& relative, bool& haveAddressToken, DWORD& addressToken) {
        // Steps over the '['. The terms may come in either order and numbers add up, so "c5[a0.x +
        // 3]" ends as register 8 with relative addressing. A second address register fails, as the
        // word branch accepts one per index.
        if (!Advance()) return false;
        DWORD offset = 0;
        bool haveAddress = false;
        DWORD component = 0;
        DWORD addressType = kAddressOrTexture;
        while (true) {
            if (current_.kind == Token::Number) {
                offset += static_cast<DWORD>(std::strtoul(current_.text.c_str(), nullptr, 10));
                if (!Advance()) return false;
            } else if (current_.kind == Token::Word && !haveAddress) {
                const std::string name = Lower(current_.text);
                if (name == "a0") addressType = kAddressOrTexture;
                else if (name == "al") addressType = kLoop;
                else return Fail("expected a0 or aL in the index, found " + Found());
                if (!Advance()) return false;
                haveAddress = true;
                if (IsPunct('.')) {
                    if (!Advance()) return false;
                    const std::string letters = Lower(current_.text);
                    if (current_.kind != Token::Word || letters.size() != 1 || Component(letters[0]) < 0)
                        return Fail("expected one component of the address register, found " + Found());
                    component = DWORD(Component(letters[0]));
                    if (!Advance()) return false;
                }
            } else {
                return Fail("expected an index, found " + Found());
            }
            if (IsPunct('+')) {
                if (!Advance()) return false;
                continue;
            }
            break;
        }
        if (!Expect(']')) return false;
        reg.number += offset;
        // Checked again after the offset is added, because ParseRegisterName saw the base number
        // alone and RegisterBits would cut off the excess.
        if (reg.number > 0x7FF) return Fail("register index too large");
        if (haveAddress) {
            relative = kRelativeAddressing;
            // vs_1_1 reads a0.x implicitly; later versions name the address register in a token.
            if (major_ >= 2) {
                haveAddressToken = true;
                // Multiplying by 0x55 copies the two-bit component into all four swizzle places: y
                // gives 0x55 and w gives 0xFF. Without a component letter it stays 0, which is x.
                addressToken = kParameterBit | RegisterBits(addressType, 0) | ((component * 0x55u) << 16);
            }
        }
        return true;
    }

    // Produces two parameter tokens, the declaration (usage or texture type) and the register. The
    // suffixes may come in any order, so they are gathered first and checked against the register
    // type once that is known.
    bool ParseDcl(int line, const std::vector<std::string>& parts) {
        if (pixel_ && major_ < 2) return FailAt(line, "'dcl' needs ps_2_0 or later");
        DWORD usage = 0, usageIndex = 0, textureType = 0, modifiers = 0;
        bool haveUsage = false, haveTextureType = false;
        for (size_t i = 1; i < parts.size(); ++i) {
            std::string name = parts[i];
            if (auto type = Find(kTextureTypes, name)) {
                textureType = *type;
                haveTextureType = true;
                continue;
            }
            if (name == "pp" || name == "centroid") {
                // Both names are known to the function, so its result needs no check. The bits
                // belong on the register token and are added to it when the declaration is
                // emitted.
                ApplyDestinationModifier(name, modifiers);
                continue;
            }
            size_t digits = name.size();
            while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
            auto found = Find(kUsages, name.substr(0, digits));
            // A second usage in the same declaration is refused here too, under the same message.
            if (!found || haveUsage) return FailAt(line, "unknown declaration 'dcl_" + name + "'");
            usage = *found;
            // "texcoord3" splits into usage 5 and index 3; a usage without a number means index 0.
            usageIndex = digits < name.size() ? static_cast<DWORD>(std::strtoul(name.c_str() + digits, nullptr, 10)) : 0;
            if (usageIndex > 15) return FailAt(line, "usage index too large in 'dcl_" + name + "'");
            haveUsage = true;
        }
        DWORD destination = 0;
        if (!ParseDestination(destination)) return false;
        // Undoes RegisterBits: s0 is 0xA00F0800, which yields 2 from the upper bits and 8 from the
        // lower ones, together 10 for a sampler.
        const DWORD type = ((destination >> 28) & 7u) | ((destination >> 8) & 0x18u);
        DWORD declaration = kParameterBit;
        if (type == kSampler) {
            if (!haveTextureType) return FailAt(line, "a sampler declaration needs a texture type (dcl_2d, dcl_cube, dcl_volume)");
            declaration |= textureType << 27;
        } else {
            if (haveTextureType) return FailAt(line, "only samplers take a texture type");
            // Pixel shaders may leave the usage out, as in "dcl v0"; the declaration token then
            // holds nothing but the parameter bit.
            if (!pixel_ && !haveUsage) return FailAt(line, "a vertex shader declaration needs a usage (dcl_position ...)");
            // "dcl_texcoord3" gives 0x80030005.
            if (haveUsage) declaration |= usage | (usageIndex << 16);
        }
        Emit(type == kSampler ? samplers_ : declarations_, kOpDcl, {declaration, destination | modifiers});
        return true;
    }

    // The sign is a token of its own because the lexer never makes it part of a number, so "-1"
    // and "- 1" read the same.
    bool ParseNumber(double& value) {
        bool negative = false;
        if (IsPunct('-') || IsPunct('+')) {
            negative = IsPunct('-');
            if (!Advance()) return false;
        }
        if (current_.kind != Token::Number) return Fail("expected a number, found " + Found());
        value = std::strtod(current_.text.c_str(), nullptr);
        if (negative) value = -value;
        return Advance();
    }

    // Emits the register and its values: four for def and defi, one for defb. Each kind has its
    // own group, so constants may be defined anywhere in the source and still end up ahead of the
    // instructions.
    bool ParseDef(int line, const std::string& kind) {
        DWORD destination = 0;
        if (!ParseDestination(destination)) return false;
        const DWORD type = ((destination >> 28) & 7u) | ((destination >> 8) & 0x18u);
        const DWORD wanted = kind == "def" ? kConst : kind == "defi" ? kConstInt : kConstBool;
        // Keeps the values in step with the register file, so that "defi c0" cannot put integer
        // bits into a float constant.
        if (type != wanted) return FailAt(line, "'" + kind + "' defines a register of another kind");
        std::vector<DWORD> parameters{destination};
        if (kind == "defb") {
            if (!Expect(',')) return false;
            const std::string value = Lower(current_.text);
            if (current_.kind != Token::Word || (value != "true" && value != "false"))
                return Fail("expected true or false, found " + Found());
            parameters.push_back(value == "true" ? 1u : 0u);
            if (!Advance()) return false;
        } else {
            for (int i = 0; i < 4; ++i) {
                if (!Expect(',')) return false;
                double value = 0;
                if (!ParseNumber(value)) return false;
                if (kind == "def") {
                    const float f = static_cast<float>(value);
                    DWORD bits;
                    // Copies the bit pattern instead of converting the value: 1.0 is stored as
                    // 0x3F800000.
                    std::memcpy(&bits, &f, sizeof bits);
                    parameters.push_back(bits);
                } else {
                    // Goes through a signed integer because converting a negative double straight
                    // to an unsigned type is undefined; -1 becomes 0xFFFFFFFF. Fractions are cut
                    // off towards zero.
                    parameters.push_back(static_cast<DWORD>(static_cast<int32_t>(value)));
                }
            }
        }
        const DWORD opcode = kind == "def" ? kOpDef : kind == "defi" ? kOpDefi : kOpDefb;
        Emit(kind == "def" ? floatConstants_ : kind == "defi" ? intConstants_ : boolConstants_, opcode, parameters);
        return true;
    }

    Lexer lexer_;
    // The caller's own objects, written in place. After a failure the code may still hold the
    // version token, which Assemble removes.
    std::vector<DWORD>& code_;
    std::string& error_;
    Token current_;
    std::vector<DWORD> declarations_, samplers_, floatConstants_, intConstants_, boolConstants_, body_;
    // ParseVersion sets the kind and version before any instruction is read; the register names,
    // operand counts and token lengths all depend on them.
    bool pixel_ = false;
    int major_ = 0, minor_ = 0;
};

}  // namespace

bool ShaderAssembler::Assemble(std::string_view source, std::vector<DWORD>& code, std::string& error) {
    // Emptied first, so a message from an earlier call cannot remain after a success.
    error.clear();
    Assembler assembler(source, code, error);
    if (assembler.Run()) return true;
    code.clear();
    return false;
}
