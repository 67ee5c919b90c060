/*
 * Turns effect source text into tokens on demand, one at a time, with at most one token held back
 * for Peek. Next and Peek both draw on Lex, which skips blanks and comments and then decides the
 * token kind from the first character. Advance is the one place that moves the read position, so
 * line and column stay in step with it. Errors are not thrown: they come back as Invalid tokens
 * whose text names the problem. ReadRawBlock bypasses the tokens and reads directly from the
 * current position.
 */
#include "platform/EffectLexer.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

// Invalid text stands without quotes because it is already a phrase, such as "malformed number".
std::string EffectToken::Describe() const {
    switch (kind) {
    case Kind::End: return "end of file";
    case Kind::String: return "string \"" + text + "\"";
    case Kind::Invalid: return text;
    default: return "'" + text + "'";
    }
}

// Stops at the end of the source, so callers may skip two characters without checking the length.
// Only '\n' starts a new line; the '\r' of a "\r\n" pair counts as one more column.
void EffectLexer::Advance(size_t count) {
    for (size_t i = 0; i < count && pos_ < source_.size(); ++i) {
        if (source_[pos_] == '\n') {
            ++line_;
            column_ = 1;
        } else {
            ++column_;
        }
        ++pos_;
    }
}

// The reference points at the held token, which Next moves from; copy it if it is needed after the
// next call.
const EffectToken& EffectLexer::Peek() {
    if (!peeked_) {
        peek_ = Lex();
        peeked_ = true;
    }
    return peek_;
}

EffectToken EffectLexer::Next() {
    EffectToken token;
    if (peeked_) {
        peeked_ = false;
        token = std::move(peek_);
    } else {
        token = Lex();
    }
    // Set here and not in Peek, so a range ending at ConsumedEnd() leaves out a token that was
    // only looked at.
    consumedEnd_ = token.end;
    return token;
}

bool EffectLexer::SkipSpaceAndComments(EffectToken& error) {
    for (;;) {
        char c = At(0);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            Advance();
        } else if (c == '/' && At(1) == '/') {
            while (pos_ < source_.size() && At(0) != '\n') Advance();
        } else if (c == '/' && At(1) == '*') {
            // The position of the opening is kept, so an unclosed comment is reported where it
            // begins and not at the end of the source.
            error.line = line_;
            error.column = column_;
            Advance(2);
            while (pos_ < source_.size() && !(At(0) == '*' && At(1) == '/')) Advance();
            if (pos_ >= source_.size()) {
                error.kind = EffectToken::Kind::Invalid;
                error.text = "unterminated comment";
                return false;
            }
            Advance(2);
        } else {
            return true;
        }
    }
}

EffectToken EffectLexer::Lex() {
    EffectToken token = LexAt();
    token.end = pos_;
    return token;
}

EffectToken EffectLexer::LexAt() {
    EffectToken token;
    if (!SkipSpaceAndComments(token)) return token;
    token.offset = pos_;
    token.line = line_;
    token.column = column_;
    if (pos_ >= source_.size()) {
        token.kind = EffectToken::Kind::End;
        return token;
    }
    const char c = At(0);
    // The cast matters: the ctype functions are undefined for negative values, which bytes from
    // 0x80 up have where char is signed.
    const auto isIdentStart = [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)) || ch == '_'; };
    const auto isIdentChar = [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; };
    const auto isDigit = [](char ch) { return ch >= '0' && ch <= '9'; };

    if (isIdentStart(c)) {
        size_t start = pos_;
        while (isIdentChar(At(0))) Advance();
        token.kind = EffectToken::Kind::Identifier;
        token.text = std::string(source_.substr(start, pos_ - start));
        return token;
    }
    if (isDigit(c) || (c == '.' && isDigit(At(1)))) {
        size_t start = pos_;
        token.kind = EffectToken::Kind::Number;
        // A hex digit must follow the x. A bare "0x" is read as 0, and the x left behind makes it
        // a malformed number below.
        if (c == '0' && (At(1) == 'x' || At(1) == 'X') && std::isxdigit(static_cast<unsigned char>(At(2)))) {
            Advance(2);
            while (std::isxdigit(static_cast<unsigned char>(At(0)))) Advance();
            token.text = std::string(source_.substr(start, pos_ - start));
            token.number = static_cast<double>(std::strtoull(token.text.c_str() + 2, nullptr, 16));
            token.integer = true;
        } else {
            bool integer = true;
            while (isDigit(At(0))) Advance();
            if (At(0) == '.') {
                integer = false;
                Advance();
                while (isDigit(At(0))) Advance();
            }
            // The exponent is taken only when a digit follows, so in "1e" the e stays unread and
            // the number is refused below.
            if ((At(0) == 'e' || At(0) == 'E') &&
                (isDigit(At(1)) || ((At(1) == '+' || At(1) == '-') && isDigit(At(2))))) {
                integer = false;
                Advance(2);
                while (isDigit(At(0))) Advance();
            }
            token.text = std::string(source_.substr(start, pos_ - start));
            token.number = std::strtod(token.text.c_str(), nullptr);
            token.integer = integer;
            // The suffix is consumed but left out of the text, and it clears the integer mark:
            // "1f" has text "1" and is not accepted where an integer is required.
            if (At(0) == 'f' || At(0) == 'F' || At(0) == 'h' || At(0) == 'H') {
                token.integer = false;
                Advance();
            }
        }
        if (isIdentChar(At(0))) {
            token.kind = EffectToken::Kind::Invalid;
            token.text = "malformed number";
        }
        return token;
    }
    if (c == '"') {
        Advance();
        size_t start = pos_;
        while (pos_ < source_.size() && At(0) != '"' && At(0) != '\n') Advance();
        // A string has to close on its own line. A backslash has no special meaning, so the next
        // quote ends the string.
        if (At(0) != '"') {
            token.kind = EffectToken::Kind::Invalid;
            token.text = "unterminated string";
            return token;
        }
        token.kind = EffectToken::Kind::String;
        token.text = std::string(source_.substr(start, pos_ - start));
        Advance();
        return token;
    }
    static const std::string_view kSymbols = "{}()[]<>=;,:|-+.";
    const bool functionSymbol = functionSymbols_ && c != '#' && std::ispunct(static_cast<unsigned char>(c));
    if (kSymbols.find(c) != std::string_view::npos || functionSymbol) {
        token.kind = EffectToken::Kind::Symbol;
        token.text = std::string(1, c);
        Advance();
        return token;
    }
    // The character is not consumed, so reading on would give the same Invalid token again; a
    // caller must stop here.
    token.kind = EffectToken::Kind::Invalid;
    if (c == '#') {
        token.text = "preprocessor directive";
    } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(c));
        token.text = std::string("character ") + code;
    } else {
        token.text = std::string("'") + c + "'";
    }
    return token;
}

// The first '}' outside a comment ends the block, since opening braces are not counted. The line
// returned is that of the character just after the '{', and the closing brace is left out of the
// text.
bool EffectLexer::ReadRawBlock(std::string& text, int& line, EffectToken& error) {
    peeked_ = false;  // the parser never peeks past the '{' it has just consumed
    line = line_;
    size_t start = pos_;
    while (pos_ < source_.size()) {
        char c = At(0);
        if (c == '/' && At(1) == '/') {
            while (pos_ < source_.size() && At(0) != '\n') Advance();
        } else if (c == '/' && At(1) == '*') {
            Advance(2);
            while (pos_ < source_.size() && !(At(0) == '*' && At(1) == '/')) Advance();
            Advance(2);
        } else if (c == '}') {
            text = std::string(source_.substr(start, pos_ - start));
            Advance();
            consumedEnd_ = pos_;
            return true;
        } else {
            Advance();
        }
    }
    error = EffectToken{};
    error.kind = EffectToken::Kind::End;
    error.line = line_;
    error.column = column_;
    return false;
}
