/*
 * Runs FileSearch over real folder trees on disk and compares what it hands out with exact lists
 * of paths and depths. The fixture's walk() drains one search into strings, so a single comparison
 * checks order, depth, type filter and flags together. The search cases first put files, links or
 * pipes below m_root and then walk it. The last case runs no search: it fills a FileNameColl by
 * hand and queries it by type and by group, passing one iterator from call to call.
 */
#include "gp/src/Files/FileNameColl_GP.h"
#include "gp/src/Files/FileSearch_GP.h"

#include "FileFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace FileSearch_test {

using namespace QZ::GP;
using FTM = FileTypeManager;
namespace fs = std::filesystem;

namespace {

class FileSearchTest : public korvane_test::FileFixture {
protected:
    FileSearchTest() : FileFixture("filesearch") {}

    // Joins the relative path to m_root and converts it to HFS notation. It serves for files as
    // well as folders: the collection case builds its entries with it.
    FileName folder(const std::string& relative = "") const
    {
        return FileName(FileName::POSIX2HFSPath((m_root / relative).string()));
    }

    // Every entry as "relative posix path@depth".
    std::vector<std::string> walk(FTM::eStdFileType type, unsigned int flags, const FileName& start) const
    {
        std::vector<std::string> out;
        FileSearch search(FTM::getStdType(type), start, flags);
        FileName name;
        // Starts at -1, which is no valid depth, so a search that failed to set it would show up
        // as "@-1" in the list.
        int depth = -1;
        while (search.findNext(name, &depth)) {
            std::string path = name.getSystemPath(false);
            // Cuts off m_root and the slash after it. With a root of "/tmp/x", six characters,
            // "/tmp/x/sub/c.wav" is cut at 7 and gives "sub/c.wav". Entries must therefore lie
            // below m_root.
            path = path.substr(m_root.string().size() + 1);
            out.push_back(path + (name.isDirectory() ? "/" : "") + "@" + std::to_string(depth));
        }
        EXPECT_FALSE(search.findNext(name, &depth)); // stays exhausted
        EXPECT_TRUE(name.isEmpty());
        return out;
    }

    std::vector<std::string> walk(FTM::eStdFileType type, unsigned int flags) const
    {
        return walk(type, flags, folder());
    }

    void buildTree() const
    {
        // By byte value "B.aif" would come before "a.wav"; the lists below expect it after, so
        // upper and lower case must not decide the order.
        put("a.wav");
        put("B.aif");
        put(".hidden.wav");
        put("sub/c.wav");
        put("sub/deeper/d.wav");
        put("sub/.secret/e.wav");
        fs::create_symlink(m_root / "a.wav", m_root / "alias.wav");
        fs::create_symlink(m_root / "nothing", m_root / "dangling.wav");
        // The pipe has a .wav name, so only a look at the kind of file can keep it out of the
        // results. ASSERT_EQ returns from this function alone, which must stay void for that; the
        // calling test would still go on.
        ASSERT_EQ(::mkfifo((m_root / "pipe.wav").c_str(), 0600), 0);
        fs::create_directory_symlink(m_root, m_root / "sub" / "loop"); // back to the start
        // A link to the folder that holds it. Following this one or "loop" would lead round in
        // circles.
        fs::create_directory_symlink(m_root / "sub", m_root / "sub" / "self");
    }
};

} // namespace

TEST_F(FileSearchTest, DepthFirstWithFoldersBeforeTheirContents)
{
    buildTree();
    using V = std::vector<std::string>;
    // Both folder links are listed as folders but not entered. Hidden entries, file aliases and
    // the pipe are missing even though eUnknown lets files of different types through.
    EXPECT_EQ(walk(FTM::eUnknown, FileSearch::eRecursive),
              (V{"a.wav@0", "B.aif@0", "sub/@0", "sub/c.wav@1", "sub/deeper/@1", "sub/deeper/d.wav@2",
                 "sub/loop/@1", "sub/self/@1"}));
    // The type filter limits what is reported, not where the search goes: "sub" is left out here,
    // yet its files are found.
    EXPECT_EQ(walk(FTM::eWAV, FileSearch::eRecursive), (V{"a.wav@0", "sub/c.wav@1", "sub/deeper/d.wav@2"}));
    EXPECT_EQ(walk(FTM::eDirectory, FileSearch::eRecursive),
              (V{"sub/@0", "sub/deeper/@1", "sub/loop/@1", "sub/self/@1"}));
    EXPECT_EQ(walk(FTM::eUnknown, 0), (V{"a.wav@0", "B.aif@0", "sub/@0"}));
    EXPECT_EQ(walk(FTM::eAIFF, 0), (V{"B.aif@0"}));
}

TEST_F(FileSearchTest, AliasesOnlyWhenAskedAndThenResolved)
{
    buildTree();
    using V = std::vector<std::string>;
    // The alias names its target; a dangling alias is handed out as the link it is.
    EXPECT_EQ(walk(FTM::eWAV, FileSearch::eResolveAlias), (V{"a.wav@0", "a.wav@0", "dangling.wav@0"}));
}

TEST_F(FileSearchTest, FoldersWithNothingToShow)
{
    put(".only-hidden.wav");
    fs::create_symlink(m_root / ".only-hidden.wav", m_root / "alias.wav");
    ASSERT_EQ(::mkfifo((m_root / "pipe").c_str(), 0600), 0);
    EXPECT_TRUE(walk(FTM::eUnknown, FileSearch::eRecursive).empty());

    // The colon at the end makes this a folder path in HFS notation, although no such folder
    // exists. A missing or an empty start name must give an empty result, not an error.
    FileName missing(FileName::POSIX2HFSPath((m_root / "missing").string()) + ":");
    EXPECT_TRUE(walk(FTM::eUnknown, FileSearch::eRecursive, missing).empty());
    EXPECT_TRUE(walk(FTM::eUnknown, FileSearch::eRecursive, FileName()).empty());
}

TEST_F(FileSearchTest, UnreadableFoldersAreLeftSilently)
{
    put("open/a.wav");
    put("closed/b.wav");
    // Sorts after "closed", so finding it shows that the search goes on past a folder it cannot
    // read.
    put("z.wav");
    ::chmod((m_root / "closed").c_str(), 0);
    const std::vector<std::string> expected{"open/a.wav@1", "z.wav@0"};
    if (::geteuid() != 0) {
        EXPECT_EQ(walk(FTM::eWAV, FileSearch::eRecursive), expected);
    } else {
        // Access rights do not bind the administrator: search as nobody in a
        // child process, through folders opened up for it.
        for (fs::path p = m_root; p != p.root_path(); p = p.parent_path())
            fs::permissions(p, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
        // The group must be changed first, since the process may no longer change it once it has
        // given up the administrator's user id. The child reports through its exit code: 0 for the
        // expected list, 2 if the ids could not be changed, 3 for a different list.
        EXPECT_EXIT(
            {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    std::_Exit(2);
                std::_Exit(walk(FTM::eWAV, FileSearch::eRecursive) == expected ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "");
    }
    ::chmod((m_root / "closed").c_str(), 0700);
}

TEST_F(FileSearchTest, NoMoreThanAHundredLevels)
{
    fs::path deep = m_root;
    for (int i = 0; i < 105; ++i)
        deep /= "d";
    fs::create_directories(deep);
    const auto found = walk(FTM::eDirectory, FileSearch::eRecursive);
    // Depth counts from 0, so the hundred folders reported out of 105 have depths 0 to 99.
    ASSERT_EQ(found.size(), size_t(FileSearch::cMaxLevels));
    EXPECT_EQ(found.back().substr(found.back().find('@')), "@99");
}

TEST_F(FileSearchTest, CollectionQueriesByType)
{
    put("a.wav");
    put("b.aif");
    put("c.wav");
    put("unknown.aif");
    const FileTypeHandle wav = FTM::getStdType(FTM::eWAV);
    const FileTypeHandle aiff = FTM::getStdType(FTM::eAIFF);
    const FileTypeHandle midi = FTM::getStdType(FTM::eMIDI);
    FileNameColl coll;
    for (const char* n : {"a.wav", "b.aif", "c.wav"})
        coll.push_back(folder(n));
    ASSERT_EQ(coll[1].getType(), aiff);

    // Each successful query leaves pos behind the match, so the next call continues from there:
    // "a.wav", then "c.wav" past the AIFF file. A query without a match leaves pos at the end.
    FileNameColl::const_iterator pos = coll.cbegin();
    FileName out;
    ASSERT_TRUE(coll.getNextFileOfType(wav, pos, out));
    EXPECT_EQ(out.getName(), "a.wav");
    ASSERT_TRUE(coll.getNextFileOfType(wav, pos, out));
    EXPECT_EQ(out.getName(), "c.wav");
    EXPECT_FALSE(coll.getNextFileOfType(wav, pos, out));
    EXPECT_TRUE(pos == coll.cend());

    const FileTypeHandle types[] = {midi, aiff};
    pos = coll.cbegin();
    ASSERT_TRUE(coll.getNextFileOfTypes(std::begin(types), std::end(types), pos, out));
    EXPECT_EQ(out.getName(), "b.aif");
    EXPECT_TRUE(coll.containsType(aiff));
    EXPECT_FALSE(coll.containsType(midi));
    EXPECT_TRUE(coll.containsTypes(std::begin(types), std::end(types)));

    const FileTypeGroupHandle audio = FTM::getStdGroup(FTM::eGroupAudioFile);
    const FileTypeGroupHandle groups[] = {FTM::getStdGroup(FTM::eGroupMidiSequence), audio};
    EXPECT_TRUE(coll.containsType(audio));
    EXPECT_FALSE(coll.containsType(FTM::getStdGroup(FTM::eGroupMidiSequence)));
    EXPECT_FALSE(coll.containsType(FileTypeGroupHandle())); // group 0: Unknown only
    EXPECT_TRUE(coll.containsTypes(std::begin(groups), std::end(groups)));
    // Starts at "b.aif" itself, which shows that the entry at pos is examined too. It fits the
    // second group, so one match in the range is enough.
    pos = coll.cbegin() + 1;
    ASSERT_TRUE(coll.getNextFileOfGroups(std::begin(groups), std::end(groups), pos, out));
    EXPECT_EQ(out.getName(), "b.aif");

    // A name stored as Unknown matches a group when its file turns out to fit,
    // and is handed out as stored.
    FileNameColl dropped;
    dropped.push_back(folder("unknown.aif"));
    dropped.back().setType(FTM::getStdType(FTM::eUnknown));
    // No file of this name was put on disk, so nothing can show its type and the second query runs
    // to the end.
    dropped.push_back(folder("missing.aif"));
    dropped.back().setType(FTM::getStdType(FTM::eUnknown));
    pos = dropped.cbegin();
    ASSERT_TRUE(dropped.getNextFileOfGroup(audio, pos, out));
    EXPECT_EQ(out.getName(), "unknown.aif");
    EXPECT_EQ(out.getType(), FTM::getStdType(FTM::eUnknown));
    EXPECT_FALSE(dropped.getNextFileOfGroup(audio, pos, out));
    EXPECT_TRUE(pos == dropped.cend());
}

}  // namespace FileSearch_test
