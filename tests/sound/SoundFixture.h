#pragma once
// A real DirectSound set-up under Wine for the sound tests: the process's sound system with a
// hidden window, and a resource manager (without a device) holding the WAV files of a test.
#include <windows.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "WaveBytes.h"
#include "document/DocResManager.h"
#include "document/LinkKey.h"
#include "sound/SoundConstructors.h"
#include "sound/SoundObject.h"

namespace soundtest {

// A hidden top-level window made once for the whole test program.
HWND SoundWindow();

// A manager whose record store holds the given file under (path, 1).
std::unique_ptr<DS_DocResManager> ManagerWithFile(const std::wstring& path, const Bytes& bytes);

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Puts a file into the current manager and returns a constructor linked to it.
    std::unique_ptr<DS_WAV_Constructor> ConstructorFor(const Bytes& file, uint32_t volume = 100, uint32_t pan = 50);
    // The render object a slide would make, as the sound render object it is.
    static std::unique_ptr<DS_Sound> SoundFor(const DS_WAV_Constructor& constructor);
    static DS_WAV_Constructor& WavOf(DS_Sound& sound) { return static_cast<DS_WAV_Constructor&>(sound.Sound()); }

    std::unique_ptr<DS_DocResManager> manager_;
};

// Half a second of a loud 440 Hz square wave, 44.1 kHz 16-bit stereo.
Bytes LoudWave(float seconds = 0.5f);

}  // namespace soundtest
