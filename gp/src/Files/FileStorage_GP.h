// The storage over a file: every file the program reads or writes goes
// through it. Status rules as for every storage: 0 closed, 1 ok, 2 end
// reached, 3 error; transfers return 0 unless the status is 1 or 2.
//
// A file opened for writing is written to a temporary file in the same folder
// and only replaces the named file when it is closed with every write
// complete; a failed or abandoned write leaves the previous file as it was.
// A file the caller made new (empty, exclusively) may instead be written in
// place (openInPlace): what reaches it is there at once under its own name,
// for a writer that keeps its file valid as it goes (a take being recorded).
#pragma once

#include "gp/src/Common/IStorage_GP.h"
#include "gp/src/Files/FileName_GP.h"

#include <cstdio>
#include <string>

namespace QZ::GP {

class FileStorage : public IStorage {
public:
    FileStorage();
    ~FileStorage() override;

    // eRead: an existing regular file. eWrite: a typed file name; the file is
    // (re)created with the type's code and the application's creator.
    // eReadWrite: creates a missing typed file, then opens it for update.
    // A refused open sets status 3 and returns false.
    bool open(const FileName& name, eAccessMode mode);
    // Opens an empty regular file (no link is followed) for writing in
    // place, unbuffered: every write reaches the file at once, and a write
    // that fails has written the bytes the system took and nothing more.
    // False (status 3) for anything else.
    bool openInPlace(const FileName& name);
    bool isInPlace() const { return m_bInPlace; }
    // The system's error of the last write, flush or seek that failed (0
    // for none); ENOSPC, EDQUOT and EFBIG mean there is no more room.
    int getLastError() const { return m_nLastError; }
    // Closes the file; a file opened for writing replaces the named file now.
    // False when that replacement failed (status 3 or a failed flush, sync,
    // close or rename); the previous file then stays.
    bool close();
    // Like close, for a writer that finished its file after a failed write
    // (a full disk): the failed write no longer counts, the file as it
    // stands now replaces the named file. False as for close.
    bool commitWritten();
    // Closes a file opened for writing without replacing the named file (a
    // file written in place keeps what it holds).
    void discard();
    // Pushes the C library's buffer out; its result (0 on success).
    int flush();

    uint64_t read(void* buffer, uint64_t count) override;
    uint64_t write(const void* buffer, uint64_t count) override;
    int64_t getPos() const override;
    int64_t seek(int64_t offset, eSeekMode mode) override;
    int64_t getRemaining() const override;

    const FileName& getFileName() const { return m_fileName; }

private:
    FileName m_fileName;
    FILE* m_pFile = nullptr;
    std::string m_strTempPath;   // the file being written, when writing
    std::string m_strTargetPath; // what it replaces on close
    int m_nUncaughtAtOpen = 0;
    bool m_bInPlace = false;
    int m_nLastError = 0;
    // The direction of the last transfer: the C library needs a positioning
    // call between a write and a read (and back) on a file open for update.
    enum eTransfer { eNoTransfer, eReading, eWriting } m_eLastTransfer = eNoTransfer;
    void switchTo(eTransfer transfer);
};

} // namespace QZ::GP
