/*
 * Checks how a database pointer travels down a tree of owners, how the creator builds, initialises
 * and destroys a database, and which constants the build reports. Setting the pointer on an owner
 * calls its onDatabaseSet, which announces it to the children, so one call at the root reaches the
 * leaves. For the creator the order matters: initDatabase reports false until createDatabase has
 * run, while destroyDatabase may be repeated.
 */
#include "src/Products/Korvane/TargetInfo_DB.h"
#include "src/database/DatabaseCreator_DB.h"
#include "src/database/Database_DB.h"
#include "src/pm/Undo/UndoBuffer_PM.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace DatabaseOwner_test {

using namespace QZ::VANE::DB;

namespace {

// An owner that holds further owners and counts its announcements.
struct Node : DatabaseOwner {
    // Bare pointers that are not owned; the nodes live on the test's stack.
    std::vector<Node*> children;
    int calls = 0;
    void onDatabaseSet() override
    {
        ++calls;
        for (Node* c : children)
            announceDatabase(c);
    }
};

} // namespace

TEST(DatabaseOwner, SettingTheRootWiresTheTreeOnce)
{
    Node root, a, b, a1, a2;
    root.children = {&a, &b};
    a.children = {&a1, &a2};
    auto* db = reinterpret_cast<Database*>(0x1000); // never dereferenced
    root.setDatabase(db);
    for (Node* n : {&root, &a, &b, &a1, &a2}) {
        EXPECT_EQ(n->getDatabasePtr(), db);
        // Exactly one call each: a node reached twice would count 2, one left out 0.
        EXPECT_EQ(n->calls, 1);
    }
    // Announcing does not call the announcer's own onDatabaseSet.
    Node lone;
    a1.announceDatabase(lone);
    EXPECT_EQ(lone.getDatabasePtr(), db);
    EXPECT_EQ(lone.calls, 1);
    EXPECT_EQ(a1.calls, 1);
    // The cast gives the null the owner's pointer type, so this takes the pointer form of the
    // call.
    a1.announceDatabase(static_cast<DatabaseOwner*>(nullptr)); // nothing
}

TEST(DatabaseCreator, CreatesInitialisesAndDestroys)
{
    DatabaseCreator creator;
    EXPECT_FALSE(creator.initDatabase());
    creator.createDatabase();
    Database* db = creator.getDatabasePtr();
    ASSERT_NE(db, nullptr);
    // Creating and initialising are separate steps, and the undo buffer is asked for only after
    // the second.
    EXPECT_FALSE(db->isInitialized());
    EXPECT_TRUE(creator.initDatabase());
    EXPECT_TRUE(db->isInitialized());
    EXPECT_EQ(db->getDatabasePtr(), db); // its own database once initialised
    QZ::PM::UndoBuffer* buffer = db->getUndoBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->getEnabled());
    EXPECT_TRUE(buffer->getThrowExceptions());
    EXPECT_EQ(buffer->getMaxNumUndos(), 20);
    EXPECT_EQ(buffer->getMaxMemoryConsumption(), 2097152);
    // Takes down an initialised database without a deInit by the caller; db and buffer must not be
    // used from here on.
    creator.destroyDatabase();
    EXPECT_EQ(creator.getDatabasePtr(), nullptr);
    creator.destroyDatabase(); // nothing left to destroy
}

TEST(DatabaseCreator, DeInitOfAnUninitialisedDatabaseDoesNothing)
{
    Database db;
    db.deInit();
    EXPECT_FALSE(db.isInitialized());
    EXPECT_EQ(db.getUndoBuffer(), nullptr);
}

TEST(TargetInfo, ConstantsOfThisBuild)
{
    EXPECT_TRUE(TargetInfo::isKorvane());
    EXPECT_FALSE(TargetInfo::isBrevo());
    EXPECT_FALSE(TargetInfo::isVeravBrevo());
    EXPECT_STREQ(TargetInfo::getProductName(), "Korvane2");
    EXPECT_STREQ(TargetInfo::getExecutableName(), "Korvane 2");
    EXPECT_STREQ(TargetInfo::getAppIcons(), "korvane.icns");
    EXPECT_STREQ(TargetInfo::getRegistryKey(), "Korvane 2");
    EXPECT_EQ(TargetInfo::getAppSignature(), 0x517A4B76u);
    const uint32_t sig = TargetInfo::getAppSignature();
    // Takes the signature apart from the highest byte down, 0x51 first and 0x76 last, so the
    // comparison does not depend on the machine's byte order.
    const char chars[4] = {char(sig >> 24), char(sig >> 16), char(sig >> 8), char(sig)};
    EXPECT_EQ(std::string(chars, 4), TargetInfo::getAppSignatureString());
    EXPECT_TRUE(TargetInfo::isPlugIn());
    EXPECT_FALSE(TargetInfo::isStandalone());
    EXPECT_TRUE(TargetInfo::isRTASPlugIn());
    EXPECT_FALSE(TargetInfo::isVSTPlugIn() || TargetInfo::isDXiPlugIn() || TargetInfo::isAUPlugIn());
    EXPECT_TRUE(TargetInfo::isMac());
    EXPECT_FALSE(TargetInfo::isWin());
    EXPECT_EQ(TargetInfo::getNumAutomatableParameters(), 550);

    const auto c1 = TargetInfo::getWinCLSID1();
    const auto c2 = TargetInfo::getWinCLSID2();
    EXPECT_EQ(c1.m_iData1, 0x517A4B76u);
    // The two class IDs differ by one in their first field and agree in all the others.
    EXPECT_EQ(c2.m_iData1, 0x517A4B77u);
    EXPECT_EQ(c1.m_iData2, c2.m_iData2);
    EXPECT_EQ(c1.m_iData3, c2.m_iData3);
    EXPECT_EQ(std::memcmp(c1.m_aData4, c2.m_aData4, 8), 0);
}

TEST(TargetInfo, AppTitleComesFromTheRunningApplication)
{
    EXPECT_EQ(TargetInfo::getAppTitle(), "");
    TargetInfo::setAppTitleProvider([] { return std::string("Korvane 2 Host"); });
    EXPECT_EQ(TargetInfo::getAppTitle(), "Korvane 2 Host");
    // The provider is held statically, so it would outlive this test and change the title seen by
    // later ones.
    TargetInfo::setAppTitleProvider(nullptr);
}

}  // namespace DatabaseOwner_test
