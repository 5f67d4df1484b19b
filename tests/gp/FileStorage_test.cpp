/*
 * Checks how FileStorage opens, reads, writes and closes files on disk, both directly and through
 * FileStream. With eWrite the new data takes the place of the old file only at a successful close
 * or a normal destruction, so an error, discard() or an exception keeps the old contents. With
 * eReadWrite the existing file is updated in place. A short read or a refused seek puts the
 * storage into eError, and what later calls may do depends on that state. The cases compare
 * counts, positions and status, then often look at the file itself.
 */
#include "gp/src/Files/FileStorage_GP.h"
#include "gp/src/Files/FileStream_GP.h"

#include "platform/files/FileSystemPosix.h"
#include "FileFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace FileStorage_test {

using namespace QZ::GP;
using FTM = FileTypeManager;
namespace fs = std::filesystem;

namespace {

class FileStorageTest : public korvane_test::FileFixture {
protected:
    FileStorageTest() : FileFixture("filestorage") {}

    // Sets the type explicitly because opening with eWrite refuses a name without one. Nothing is
    // created on disk, so the name may also stand for a missing file.
    FileName name(const std::string& file, FTM::eStdFileType type = FTM::eWAV) const
    {
        FileName n(FileName::POSIX2HFSPath((m_root / file).string()));
        n.setType(FTM::getStdType(type));
        return n;
    }

    // Entries of the test folder other than the given ones (left-over temporary files).
    size_t entries() const
    {
        return size_t(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()));
    }
};

} // namespace

TEST_F(FileStorageTest, WritingReplacesTheFileWhenClosed)
{
    put("take.wav", "old contents");
    FileStorage storage;
    ASSERT_TRUE(storage.open(name("take.wav"), IStorage::eWrite));
    EXPECT_EQ(storage.getStatus(), IStorage::eOk);
    EXPECT_EQ(storage.getPos(), 0);
    EXPECT_EQ(storage.write("new", 3), 3u);
    // Until the close the previous file is whole.
    EXPECT_EQ(contents("take.wav"), "old contents");
    EXPECT_TRUE(storage.close());
    EXPECT_EQ(storage.getStatus(), IStorage::eClosed);
    EXPECT_TRUE(storage.getFileName().isEmpty());
    EXPECT_EQ(contents("take.wav"), "new");
    // One entry means that only "take.wav" is left, with no temporary file beside it.
    EXPECT_EQ(entries(), 1u);

    uint32_t type = 0, creator = 0;
    // Type and creator are compared only when they can be read back, so the test also passes where
    // they are not available.
    if (FileSystemPosix::getTypeCreator((m_root / "take.wav").string(), type, creator)) {
        EXPECT_EQ(type, makeMacMagic("WAVE"));
        EXPECT_EQ(creator, FTM::m_sApplicationSignature);
    }
}

TEST_F(FileStorageTest, WritingKeepsThePermissionsOfTheReplacedFile)
{
    put("take.wav", "old");
    // Mode 0640, set explicitly so that the result does not depend on the umask. The written file
    // must take over these rights from the one it replaces.
    fs::permissions(m_root / "take.wav", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    FileStream stream;
    ASSERT_TRUE(stream.open(name("take.wav"), IStorage::eWrite));
    stream.writeU32(7);
    ASSERT_TRUE(stream.close());
    EXPECT_EQ(fs::status(m_root / "take.wav").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(FileStorageTest, AFailedWriteLeavesThePreviousFile)
{
    put("take.wav", "precious");
    {
        FileStorage storage;
        ASSERT_TRUE(storage.open(name("take.wav"), IStorage::eWrite));
        // This write succeeds, so there is new data that a commit could use. The error that
        // follows must be enough to make close() return false and drop it.
        EXPECT_EQ(storage.write("part", 4), 4u);
        storage.seek(-100, IStorage::eFromBegin); // refused by the C library: status 3
        EXPECT_EQ(storage.getStatus(), IStorage::eError);
        EXPECT_EQ(storage.write("more", 4), 0u);
        EXPECT_FALSE(storage.close());
    }
    EXPECT_EQ(contents("take.wav"), "precious");

    {
        FileStorage storage;
        ASSERT_TRUE(storage.open(name("take.wav"), IStorage::eWrite));
        storage.write("half", 4);
        // No error has occurred here, so without discard() the destructor at the end of the block
        // would commit "half".
        storage.discard();
    }
    EXPECT_EQ(contents("take.wav"), "precious");

    // A writer that throws half way leaves the previous file too.
    try {
        FileStream stream;
        ASSERT_TRUE(stream.open(name("take.wav"), IStorage::eWrite));
        stream.writeU32(1);
        // The stream is destroyed while the exception is passing through, and that must not
        // commit. The same destructor on a normal way out does, as the last block shows.
        throw std::runtime_error("format error");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(contents("take.wav"), "precious");
    EXPECT_EQ(entries(), 1u);

    // Without an exception the destructor commits.
    {
        FileStream stream;
        ASSERT_TRUE(stream.open(name("take.wav"), IStorage::eWrite));
        stream.writeRaw("done", 4);
    }
    EXPECT_EQ(contents("take.wav"), "done");
}

TEST_F(FileStorageTest, OpenRules)
{
    FileStorage storage;
    // Writing needs a typed file name.
    FileName untyped(FileName::POSIX2HFSPath((m_root / "x.raw").string()));
    // A name that is refused beforehand leaves the storage eClosed. A file that cannot be opened,
    // as further down, leaves it in eError instead.
    EXPECT_FALSE(storage.open(untyped, IStorage::eWrite));
    EXPECT_EQ(storage.getStatus(), IStorage::eClosed);
    FileName folder(FileName::POSIX2HFSPath(m_root.string()));
    EXPECT_FALSE(storage.open(folder, IStorage::eWrite));
    EXPECT_EQ(storage.getStatus(), IStorage::eClosed);
    EXPECT_FALSE(fs::exists(m_root / "x.raw"));
    // 7 is used as an access mode that is not accepted. With no file open, getPos() gives -1.
    EXPECT_FALSE(storage.open(name("x.wav"), IStorage::eAccessMode(7)));
    EXPECT_EQ(storage.getPos(), -1);

    // A missing file: status 3, and nothing can be read.
    EXPECT_FALSE(storage.open(name("missing.wav"), IStorage::eRead));
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    // After the failed open the storage still counts as open, in the error state. It takes a
    // close() to reset it, and that returns false to report the failure.
    EXPECT_TRUE(storage.isOpen());
    char c;
    EXPECT_EQ(storage.read(&c, 1), 0u);
    EXPECT_EQ(storage.getPos(), -1);
    EXPECT_FALSE(storage.close());
    EXPECT_FALSE(storage.isOpen());

    // A file in a folder that does not exist cannot be written.
    EXPECT_FALSE(storage.open(name("no/such.wav"), IStorage::eWrite));
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
}

TEST_F(FileStorageTest, PipesAndDevicesAreNeverOpened)
{
    ASSERT_EQ(::mkfifo((m_root / "pipe.wav").c_str(), 0600), 0);
    FileStorage storage;
    // Opening a pipe for reading would wait for a writer; it is refused at once.
    EXPECT_FALSE(storage.open(name("pipe.wav"), IStorage::eRead));
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    EXPECT_FALSE(storage.open(name("pipe.wav"), IStorage::eWrite));
    EXPECT_FALSE(storage.open(name("pipe.wav"), IStorage::eReadWrite));
    // The refused write attempts must not have replaced the pipe with an ordinary file.
    EXPECT_TRUE(fs::is_fifo(m_root / "pipe.wav"));
    FileName device("Root:dev:null");
    device.setType(FTM::getStdType(FTM::eUnknown));
    EXPECT_FALSE(storage.open(device, IStorage::eRead));
}

TEST_F(FileStorageTest, ReadStatusRules)
{
    put("data.wav", "abcdef");
    FileStorage storage;
    ASSERT_TRUE(storage.open(name("data.wav"), IStorage::eRead));
    char buffer[16] = {};
    EXPECT_EQ(storage.read(buffer, 4), 4u);
    EXPECT_EQ(storage.getStatus(), IStorage::eOk);
    EXPECT_EQ(storage.getRemaining(), 2);
    // Only "ef" is left, so 4 bytes are asked for and 2 delivered. The short count alone sets
    // eError, and further reads return 0 until a seek recovers.
    EXPECT_EQ(storage.read(buffer, 4), 2u);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    EXPECT_EQ(storage.read(buffer, 1), 0u);
    // A relative seek is refused in the error state; an absolute one recovers.
    storage.seek(-2, IStorage::eFromCurrent);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
    EXPECT_EQ(storage.seek(1, IStorage::eFromBegin), 1);
    EXPECT_EQ(storage.getStatus(), IStorage::eOk);
    // The file has 6 bytes, so one before the end is position 5, the "f".
    EXPECT_EQ(storage.seek(-1, IStorage::eFromEnd), 5);
    EXPECT_EQ(storage.read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 'f');
    // Writing to a file opened for reading fails.
    EXPECT_EQ(storage.write("x", 1), 0u);
    EXPECT_EQ(storage.getStatus(), IStorage::eError);
}

TEST_F(FileStorageTest, ReadWriteCreatesAndUpdatesInPlace)
{
    FileStorage storage;
    ASSERT_TRUE(storage.open(name("state.wav"), IStorage::eReadWrite));
    EXPECT_EQ(storage.write("0123456789", 10), 10u);
    ASSERT_TRUE(storage.close());
    // Opening an existing file with eReadWrite must not empty it: the two bytes written at 4
    // replace "45" and the other eight stay.
    ASSERT_TRUE(storage.open(name("state.wav"), IStorage::eReadWrite));
    storage.seek(4, IStorage::eFromBegin);
    EXPECT_EQ(storage.write("xy", 2), 2u);
    EXPECT_TRUE(storage.close());
    EXPECT_EQ(contents("state.wav"), "0123xy6789");

    // Reads and writes may follow each other directly.
    ASSERT_TRUE(storage.open(name("state.wav"), IStorage::eReadWrite));
    char buffer[4] = {};
    // The position starts at 0 with 10 bytes remaining. Reading 2, writing "AB" at 2, reading "xy"
    // at 4 and writing "C" at 6 moves it to 7. Plain C streams need a positioning call between
    // reading and writing; callers of FileStorage do not.
    EXPECT_EQ(storage.getRemaining(), 10);
    EXPECT_EQ(storage.read(buffer, 2), 2u);
    EXPECT_EQ(storage.write("AB", 2), 2u);
    EXPECT_EQ(storage.read(buffer, 2), 2u);
    EXPECT_EQ(std::string(buffer, 2), "xy");
    EXPECT_EQ(storage.getRemaining(), 4);
    EXPECT_EQ(storage.write("C", 1), 1u);
    EXPECT_EQ(storage.getPos(), 7);
    EXPECT_TRUE(storage.close());
    EXPECT_EQ(contents("state.wav"), "01ABxyC789");
}

TEST_F(FileStorageTest, PositionsAreSixtyFourBit)
{
    FileStorage storage;
    ASSERT_TRUE(storage.open(name("big.wav"), IStorage::eReadWrite));
    // 5 GiB plus 3 is 5368709123, more than 32 bits can hold. The cast comes before the shift
    // because 5 << 30 would already overflow a 32-bit int.
    const int64_t beyond = (int64_t(5) << 30) + 3; // past 4 GiB, sparse
    // Seeking past the end is allowed and does not fail. The single byte written there makes the
    // file beyond + 1 bytes long, with the gap left unwritten.
    EXPECT_EQ(storage.seek(beyond, IStorage::eFromBegin), beyond);
    EXPECT_EQ(storage.write("z", 1), 1u);
    EXPECT_EQ(storage.getPos(), beyond + 1);
    EXPECT_EQ(storage.seek(0, IStorage::eFromEnd), beyond + 1);
    EXPECT_TRUE(storage.close());
    EXPECT_EQ(int64_t(fs::file_size(m_root / "big.wav")), beyond + 1);
}

TEST_F(FileStorageTest, StreamRoundTrip)
{
    {
        FileStream out;
        ASSERT_TRUE(out.open(name("s.wav"), IStorage::eWrite));
        out.writeU32(0x01020304);
        out.writeString("Korvane");
        // There is no explicit close(): flush() reports success with 0, and the destructor commits
        // the file at the end of the block, before it is opened for reading.
        EXPECT_EQ(out.flush(), 0);
    }
    FileStream in;
    ASSERT_TRUE(in.open(name("s.wav"), IStorage::eRead));
    EXPECT_EQ(in.readU32(), 0x01020304u);
    EXPECT_EQ(in.readString(), "Korvane");
    EXPECT_TRUE(in.getStorage()->isOk());
    // A string length that points past the end is refused without allocating.
    in.getFileStorage().seek(0, IStorage::eFromBegin);
    // Back at the start, readString() finds the bytes of 0x01020304 where it expects a length.
    // That is far more than the few bytes in the file, so it returns an empty string and the
    // status becomes eError.
    EXPECT_EQ(in.readString(), "");
    EXPECT_EQ(in.getStorage()->getStatus(), IStorage::eError);
}

}  // namespace FileStorage_test
