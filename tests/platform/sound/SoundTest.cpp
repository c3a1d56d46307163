/*
 * Tests the sound hook: while a SoundRecorder exists, PlayWaveSync calls are recorded by name and
 * nothing plays, and a nested recorder takes the calls until it is destroyed, after which the
 * outer one gets them again. Without a hook, playing a real, malformed, absent or empty-named file
 * returns and writes nothing to standard output or error.
 */
#include "platform/sound/Sound.h"

#include "tests/support/SoundRecorder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TEST(Sound, TheHookRecordsTheCallsAndNothingPlays)
{
    SoundRecorder outer;
    {
        SoundRecorder rec;
        PlayWaveSync("Change.wav");
        PlayWaveSync("All.wav");
        EXPECT_EQ(rec.Played(), (std::vector<std::string>{"Change.wav", "All.wav"}));
    }
    PlayWaveSync("Export.wav");
    // The outer recorder sees only the call made after the inner one was gone.
    EXPECT_EQ(outer.Played(), (std::vector<std::string>{"Export.wav"}));
}

// Whatever the machine has (a device or none), playing returns and says nothing.
TEST(Sound, MissingFilesBadFilesAndAbsentDevicesAreQuiet)
{
    // A recorder left from elsewhere would swallow the calls, so nothing would really be played.
    ASSERT_FALSE(CurrentSoundHook());
    const fs::path dir = fs::temp_directory_path() / ("kalvor_sound_test_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path previous = fs::current_path();
    // The names played are relative, so they are looked up in this folder.
    fs::current_path(dir);
    fs::copy_file(fs::path(KALVOR_RESOURCES) / "kalvor/Change.wav", dir / "Change.wav",
                  fs::copy_options::overwrite_existing);
    std::ofstream(dir / "Bad.wav", std::ios::binary) << "RIFF\x10\0\0\0WAVEnothing";

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    PlayWaveSync("Change.wav");
    PlayWaveSync("Bad.wav");
    PlayWaveSync("Absent.wav");
    PlayWaveSync("");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");

    fs::current_path(previous);
    fs::remove_all(dir);
}
