#pragma once
#include <string>
#include <vector>

// Where effect creation tells why a source yielded no effect (parse errors with line and column,
// assembler messages, compiler failures). Every line goes to the debugger through
// OutputDebugString and to the in-process sink, which keeps the most recent lines so that tests
// and diagnostics can read them. Render thread only, like everything that creates effects.
class EffectLog {
public:
    static void Write(const std::string& line);
    // The lines written since the last Clear (at most kMaxLines, oldest dropped first).
    static std::vector<std::string> Lines();
    static void Clear();
    // True when some kept line contains `text`.
    static bool Contains(const std::string& text);

    static constexpr size_t kMaxLines = 256;
};
