/*
 * Runs the preferences store against fresh folders, with the environment pointed at them so that
 * the user's own settings stay untouched. The path tests change one variable at a time and compare
 * the file path worked out for the user or the machine scope. The value test sets a domain first,
 * since the store refuses to write or synchronize without one, then writes, lists and removes
 * keys. Each change of the environment is undone at the end of its scope.
 */
#include "platform/prefs/PreferencesImplPosix.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace PreferencesImplPosix_test {

using QZ::GP::DETAIL::PreferencesImplPosix;
namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one test.
class ScopedEnv {
public:
    // A null value clears the variable. The name is kept as a pointer, so it has to outlive this
    // object; string literals do.
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            // Copied, because the text getenv points to may change with the setenv below.
            m_old = old;
            m_had = true;
        }
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly over a later change.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::string m_old;
    // Tells a variable that was unset from one that was set but empty; m_old is empty for both.
    bool m_had = false;
};

} // namespace

TEST(PreferencesImplPosix, FoldersFollowTheXdgRules)
{
    const fs::path home = korvane_test::freshFolder("prefs-home");
    const fs::path config = korvane_test::freshFolder("prefs-config");
    // Stays in force for the whole test, so the fallback to .config below lands in the fresh home.
    ScopedEnv homeEnv("HOME", home.c_str());
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());
        EXPECT_EQ(PreferencesImplPosix::getFilePath("com.quazar.korvane", PreferencesImplPosix::eUser),
                  config / "com.quazar.korvane" / "preferences.txt");
    }
    // Unset, or relative (invalid by the XDG rules): the home's .config.
    for (const char* value : {static_cast<const char*>(nullptr), "relative/config"}) {
        // The cast in the list gives both elements the type const char*, which the loop needs to
        // deduce its list. The null one makes ScopedEnv unset the variable.
        ScopedEnv xdg("XDG_CONFIG_HOME", value);
        EXPECT_EQ(PreferencesImplPosix::getFilePath("D", PreferencesImplPosix::eUser),
                  home / ".config" / "D" / "preferences.txt");
    }
    // The machine scope: the first of XDG_CONFIG_DIRS, else /etc/xdg.
    {
        ScopedEnv dirs("XDG_CONFIG_DIRS", "/first/dir:/second");
        EXPECT_EQ(PreferencesImplPosix::getFilePath("D", PreferencesImplPosix::eMachine),
                  fs::path("/first/dir/D/preferences.txt"));
    }
    {
        ScopedEnv dirs("XDG_CONFIG_DIRS", nullptr);
        EXPECT_EQ(PreferencesImplPosix::getFilePath("D", PreferencesImplPosix::eMachine),
                  fs::path("/etc/xdg/D/preferences.txt"));
    }
}

TEST(PreferencesImplPosix, ValuesKeysAndRemoval)
{
    const fs::path config = korvane_test::freshFolder("prefs-values");
    ScopedEnv xdg("XDG_CONFIG_HOME", config.c_str());
    PreferencesImplPosix store;
    ASSERT_TRUE(store.setDomain("D"));
    EXPECT_TRUE(store.synchronize(PreferencesImplPosix::eUser));
    // Synchronizing creates the domain's folder even before any value is set.
    EXPECT_TRUE(fs::is_directory(config / "D"));

    // The int32_t and std::string conversions pick the stored type explicitly; copyValue has to
    // return an equal value, type included.
    const PreferencesImplPosix::tValue number = int32_t(-5);
    const PreferencesImplPosix::tValue text = std::string("t");
    ASSERT_TRUE(store.setValue("N", &number, PreferencesImplPosix::eUser));
    ASSERT_TRUE(store.setValue("T", &text, PreferencesImplPosix::eUser));
    EXPECT_EQ(store.copyValue("N", PreferencesImplPosix::eUser), number);
    EXPECT_EQ(store.copyKeyList(PreferencesImplPosix::eUser), (std::vector<std::string>{"N", "T"}));

    // An empty or missing key is never stored.
    EXPECT_FALSE(store.setValue("", &number, PreferencesImplPosix::eUser));
    EXPECT_FALSE(store.setValue(nullptr, &number, PreferencesImplPosix::eUser));
    EXPECT_FALSE(store.copyValue(nullptr, PreferencesImplPosix::eUser).has_value());

    // Both keys go in one call, and the list read back afterwards is empty rather than an error.
    ASSERT_TRUE(store.removeKeys({"N", "T"}, PreferencesImplPosix::eUser));
    EXPECT_TRUE(store.copyKeyList(PreferencesImplPosix::eUser).empty());

    // Without a domain nothing is read or written.
    store.clearDomain();
    EXPECT_FALSE(store.hasDomain());
    EXPECT_FALSE(store.setValue("N", &number, PreferencesImplPosix::eUser));
    EXPECT_FALSE(store.synchronize(PreferencesImplPosix::eUser));
}

}  // namespace PreferencesImplPosix_test
