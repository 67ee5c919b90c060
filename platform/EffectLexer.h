#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// One token of an effect source, with the position of its first character (1-based line and
// column, columns counted in bytes).
struct EffectToken {
    enum class Kind { End, Identifier, Number, String, Symbol, Invalid };
    Kind kind = Kind::End;
    std::string text;   // identifier, number as written, string contents, or the symbol character
    double number = 0;  // value of a Number
    bool integer = false;  // a Number written without fraction or exponent (decimal or 0x...)
    int line = 1;
    int column = 1;
    size_t offset = 0;  // byte offset of the first character in the source
    size_t end = 0;     // byte offset just past the token

    bool Is(char symbol) const { return kind == Kind::Symbol && text.size() == 1 && text[0] == symbol; }
    // How the token reads in an error message: 'text', "end of file", ...
    std::string Describe() const;
};

// Splits effect source text into tokens, skipping white space and both comment styles. Shader
// assembly inside asm { ... } is not tokenised: the parser takes it whole with ReadRawBlock.
class EffectLexer {
public:
    explicit EffectLexer(std::string_view source) : source_(source) {}
    // With `functionSymbols`, every ASCII punctuation character but '#' is a Symbol, so that the
    // parser can step over shader function bodies (operators such as * / ! & ? %).
    EffectLexer(std::string_view source, bool functionSymbols) : source_(source), functionSymbols_(functionSymbols) {}

    const EffectToken& Peek();
    EffectToken Next();
    // Byte offset just past the token Next returned last (0 before the first).
    size_t ConsumedEnd() const { return consumedEnd_; }

    // After the parser has consumed an opening '{': returns the text up to the matching '}'
    // (comments inside are kept, a '}' inside a comment does not count) and consumes that '}'.
    // On a missing '}' returns false and sets `error` to a token at the end of the source.
    bool ReadRawBlock(std::string& text, int& line, EffectToken& error);

private:
    // An unclosed comment or string, or a character outside the syntax, gives an Invalid token
    // whose text says what was wrong.
    EffectToken Lex();
    EffectToken LexAt();
    bool SkipSpaceAndComments(EffectToken& error);
    char At(size_t offset) const { return pos_ + offset < source_.size() ? source_[pos_ + offset] : '\0'; }
    void Advance(size_t count = 1);

    std::string_view source_;
    size_t pos_ = 0;
    int line_ = 1;
    int column_ = 1;
    bool functionSymbols_ = false;
    size_t consumedEnd_ = 0;
    bool peeked_ = false;
    EffectToken peek_;
};
