// Files dropped on a tape deck panel: only the file-names format is taken,
// and of a drop only the first file of the audio group.
#include "gp/src/Files/FileName_GP.h"
#include "gp/src/Files/FileTypeManager_GP.h"
#include "src/gui/Tools/ToolPanelDrops_GUI.h"
#include "uia/src/Events/DragDropData_UIA.h"
#include "uia/src/Events/DragDropManager_UIA.h"
#include "uia/src/Events/EventData_UIA.h"
#include "uia/src/Events/EventTarget_UIA.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace ToolPanelDrops_test {

using QZ::VANE::GUI::ToolPanelDrops;
namespace fs = std::filesystem;

namespace {

// A group of WAV, AIFF and an "mp3" type, as the product registers its
// audio files, and an "ogg" type outside it; files of each kind in TMPDIR.
struct Drops : ::testing::Test {
    // A new fixture is built for each TEST_F, so this registration runs once per test, and the
    // destructor has to undo it with the same handle.
    Drops()
    {
        using QZ::GP::FileTypeManager;
        EXPECT_TRUE(FileTypeManager::init());
        handle = FileTypeManager::beginRegister();
        group = FileTypeManager::registerGroup("Test Audio File", "Test Audio Files");
        const auto mp3 = FileTypeManager::registerType("Test MP3", "Test MP3", "mp3", QZ::GP::makeMacMagic("MP3 "));
        // Ogg is registered like mp3 but left out of the group, so a refused "song.ogg" shows that
        // membership of the group decides, not whether the type is known.
        FileTypeManager::registerType("Test Ogg", "Test Ogg", "ogg", QZ::GP::makeMacMagic("OggS"));
        FileTypeManager::registerTypeInGroup(mp3, group);
        FileTypeManager::registerTypeInGroup(FileTypeManager::getStdType(FileTypeManager::eWAV), group);
        FileTypeManager::registerTypeInGroup(FileTypeManager::getStdType(FileTypeManager::eAIFF), group);
        FileTypeManager::endRegister(handle);
        folder = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") / "tool-drops";
        fs::create_directories(folder);
    }
    ~Drops() override
    {
        QZ::GP::FileTypeManager::unregister(handle);
        // The error_code overload reports a failed removal instead of throwing; an exception
        // leaving this destructor would end the whole test program.
        std::error_code error;
        fs::remove_all(folder, error);
    }
    QZ::GP::FileName file(const char* name)
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before its path is put into the FileName.
        std::ofstream(folder / name) << "data";
        QZ::GP::FileName out;
        out.setFullFromSystemPath((folder / name).string());
        return out;
    }
    // The returned data points at the fixture's own list, so it must not outlive the fixture.
    // Names are appended and the list is not cleared: a second drop in one test also holds the
    // first one's names, and data returned earlier sees them too.
    QZ::UIA::DragDropReceiveEventData drop(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            files.m_collFileNames.push_back(file(name));
        QZ::UIA::DragDropReceiveEventData data;
        data.format = QZ::UIA::DragDropManager::getStandardFormat(QZ::UIA::DragDropManager::eFileNames);
        data.data = &files;
        return data;
    }
    QZ::GP::FileTypeManager::RegistrationHandle handle;
    QZ::GP::FileTypeGroupHandle group;
    fs::path folder;
    QZ::UIA::DragDropFileNameData files;
};

} // namespace

TEST_F(Drops, TheFirstAudioFileOfADropIsTaken)
{
    QZ::GP::FileName chosen;
    // "notes.txt" comes first but is outside the group, and "song.mp3" is in the group but comes
    // later, so the order of the drop decides among the audio files.
    auto data = drop({"notes.txt", "take.wav", "song.mp3"});
    ASSERT_TRUE(ToolPanelDrops::firstFileOfGroup(data, group, chosen));
    EXPECT_EQ(chosen.getName(), "take.wav");
}

TEST_F(Drops, AnOggFileOrAnotherFormatIsRefused)
{
    QZ::GP::FileName chosen;
    auto data = drop({"song.ogg", "notes.txt"});
    EXPECT_FALSE(ToolPanelDrops::firstFileOfGroup(data, group, chosen));
    // The list now holds "take.wav" after the two refused names, so with the file-names format it
    // would be taken; the changed format alone causes the refusal.
    auto other = drop({"take.wav"});
    other.format = 0x10000; // a format of the program's own
    EXPECT_FALSE(ToolPanelDrops::firstFileOfGroup(other, group, chosen));
}

TEST_F(Drops, OnlyAFileNameDragFindsATarget)
{
    QZ::UIA::EventTarget panel;
    QZ::UIA::DragDropRequestEventData request;
    request.format = 0x10000;
    EXPECT_FALSE(ToolPanelDrops::acceptFileNames(request, &panel));
    EXPECT_EQ(request.target, nullptr);
    request.format = QZ::UIA::DragDropManager::getStandardFormat(QZ::UIA::DragDropManager::eFileNames);
    EXPECT_TRUE(ToolPanelDrops::acceptFileNames(request, &panel));
    EXPECT_EQ(request.target, &panel);
}

}  // namespace ToolPanelDrops_test
