// Temporary files for the loop machines a test makes: the temporary file
// manager (and the preferences it reads), when nobody started it, started
// for the test's lifetime (in the run's temporary folder) and shut down
// with it. Without it a loop machine has no files and refuses to record.
#pragma once

#include "gp/src/Common/Registry_GP.h"
#include "src/database/TempFileManager_DB.h"

#include <gtest/gtest.h>

namespace korvane_test {

class LoopTempFiles {
public:
    LoopTempFiles()
    {
        using QZ::VANE::DB::TempFileManager;
        if (TempFileManager::isInitialized())
            return;
        if (!QZ::GP::Registry::isInitialised()) {
            QZ::GP::Registry::init("QZ Korvane", "korvane-loop-tests");
            m_bStartedPreferences = true;
        }
        TempFileManager::init();
        EXPECT_TRUE(TempFileManager::isInitialized());
        m_bStarted = true;
    }
    ~LoopTempFiles()
    {
        if (m_bStarted)
            QZ::VANE::DB::TempFileManager::deInit();
        if (m_bStartedPreferences)
            QZ::GP::Registry::deInit();
    }
    LoopTempFiles(const LoopTempFiles&) = delete;
    LoopTempFiles& operator=(const LoopTempFiles&) = delete;

private:
    bool m_bStarted = false;
    bool m_bStartedPreferences = false;
};

} // namespace korvane_test
