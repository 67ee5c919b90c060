#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "document/DocumentLoader.h"
#include "document/StreamWriter.h"
#include "tests/document/SampleDocument.h"
#include "tests/support/GuardedBytes.h"

namespace {

using gwtest::GuardedBytes;

enum class Outcome { Loaded, Unreadable, Other };

// Loads a variant; a variant that loads must also write back into a document that loads to
// the same bytes again (the objects it produced are whole).
Outcome LoadVariant(const std::vector<uint8_t>& bytes, std::string& problem) {
    GuardedBytes copy(bytes);
    if (!copy.data()) {
        problem = "no memory for the guarded copy";
        return Outcome::Other;
    }
    try {
        auto document = LoadDocument<sample::Show, sample::Resources>(copy.data(), copy.size());
        if (!document.root || !document.resources) {
            problem = "loaded without a root or resources";
            return Outcome::Other;
        }
        DS_IOF_W first;
        first.WriteString(document.header);
        document.root->Write(first);
        document.resources->Write(first);
        auto again = LoadDocument<sample::Show, sample::Resources>(first.Bytes().data(), first.Bytes().size());
        DS_IOF_W second;
        second.WriteString(again.header);
        again.root->Write(second);
        again.resources->Write(second);
        if (first.Bytes() != second.Bytes()) {
            problem = "a loaded variant does not write back stably";
            return Outcome::Other;
        }
        return Outcome::Loaded;
    } catch (HRESULT code) {
        if (code == SAVER_E_MEDIANOTFOUND) return Outcome::Unreadable;
        problem = "threw another code";
    } catch (const std::bad_alloc&) {
        problem = "ran out of memory";
    } catch (const std::exception& e) {
        problem = std::string("threw ") + e.what();
    }
    return Outcome::Other;
}

struct Tally {
    int loaded = 0;
    int unreadable = 0;
};

void Check(const std::vector<uint8_t>& variant, const std::string& label, Tally& tally) {
    std::string problem;
    switch (LoadVariant(variant, problem)) {
        case Outcome::Loaded: ++tally.loaded; break;
        case Outcome::Unreadable: ++tally.unreadable; break;
        case Outcome::Other: ADD_FAILURE() << label << ": " << problem; break;
    }
}

TEST(DocumentMutation, EveryTruncationIsUnreadable) {
    const auto document = sample::BuildDocument(48);
    Tally tally;
    for (size_t length = 0; length < document.size(); ++length) {
        Check(std::vector<uint8_t>(document.begin(), document.begin() + length), "cut at " + std::to_string(length),
              tally);
    }
    // Nothing is read after the resource manager, so only the whole document loads.
    EXPECT_EQ(tally.loaded, 0);
    EXPECT_EQ(tally.unreadable, static_cast<int>(document.size()));
    std::string problem;
    EXPECT_EQ(LoadVariant(document, problem), Outcome::Loaded) << problem;
}

// Deterministic damage: single and multiple byte changes, lengths and counts turned huge or
// negative, and runs of bytes overwritten, each of which loads or is unreadable.
TEST(DocumentMutation, DamagedBytesLoadOrAreUnreadable) {
    const auto document = sample::BuildDocument(48);
    std::mt19937 random(20261213);
    std::uniform_int_distribution<size_t> offset(0, document.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    const uint8_t loud[] = {0x00, 0x7F, 0x80, 0xFE, 0xFF};
    Tally tally;
    constexpr int kVariants = 4000;
    for (int n = 0; n < kVariants; ++n) {
        auto variant = document;
        const int kind = n % 4;
        if (kind == 0) {
            variant[offset(random)] ^= static_cast<uint8_t>(1 + byte(random) % 255);
        } else if (kind == 1) {
            for (int k = 0; k < 4; ++k) variant[offset(random)] = static_cast<uint8_t>(byte(random));
        } else if (kind == 2) {
            const size_t at = offset(random);
            for (size_t k = at; k < std::min(at + 4, variant.size()); ++k) variant[k] = loud[byte(random) % 5];
        } else {
            const size_t at = offset(random);
            const size_t run = 1 + byte(random) % 32;
            for (size_t k = at; k < std::min(at + run, variant.size()); ++k) variant[k] = static_cast<uint8_t>(byte(random));
            variant.resize(variant.size() - byte(random) % 3);
        }
        Check(variant, "variant " + std::to_string(n), tally);
    }
    EXPECT_EQ(tally.loaded + tally.unreadable, kVariants);
    // Both ends of the load must have been exercised, or the damage is not reaching the reader.
    EXPECT_GT(tally.loaded, kVariants / 20);
    EXPECT_GT(tally.unreadable, kVariants / 20);
}

// The guard itself: reading the byte after a guarded copy must fault, or the checks above
// would prove nothing.
TEST(DocumentMutation, GuardPageStopsReadsPastTheEnd) {
    GuardedBytes copy(std::vector<uint8_t>(10, 1));
    ASSERT_NE(copy.data(), nullptr);
    MEMORY_BASIC_INFORMATION info{};
    ASSERT_NE(VirtualQuery(copy.data() + copy.size(), &info, sizeof info), 0u);
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_NOACCESS));
    ASSERT_NE(VirtualQuery(copy.data() + copy.size() - 1, &info, sizeof info), 0u);
    EXPECT_EQ(info.Protect, static_cast<DWORD>(PAGE_READWRITE));
}

}  // namespace
