/*
 * Keeps one process-wide queue of log lines, created at first use: Write sends a line to the
 * debugger and appends it, while the other methods read or empty that same queue. There is no
 * locking.
 */
#include "platform/EffectLog.h"

#include <windows.h>

#include <deque>

namespace {

std::deque<std::string>& KeptLines() {
    static std::deque<std::string> lines;
    return lines;
}

}  // namespace

void EffectLog::Write(const std::string& line) {
    OutputDebugStringA(("effect: " + line + "\n").c_str());
    auto& lines = KeptLines();
    lines.push_back(line);
    while (lines.size() > kMaxLines) lines.pop_front();
}

std::vector<std::string> EffectLog::Lines() {
    const auto& lines = KeptLines();
    return {lines.begin(), lines.end()};
}

void EffectLog::Clear() { KeptLines().clear(); }

bool EffectLog::Contains(const std::string& text) {
    for (const auto& line : KeptLines())
        if (line.find(text) != std::string::npos) return true;
    return false;
}
