/*
 * Takes an application module through its working life: becoming current, attaching and detaching
 * an application, finding resources, loading code bundles, reading version records and opening
 * documents. The module decides when an application's init and deInit run; CountingApp logs those
 * calls so that a test can compare the log with what it expects. Bundles are real folders built
 * below the temporary folder, with a link to the C library as their code. The current module, the
 * resource map and the launcher's name are shared by the whole process, so they have to be back in
 * their first state when a test ends.
 */
#include "UiaTestSupport.h"

#include "gp/src/Common/Stream_GP.h"
#include "platform/desktop/DesktopLaunchPosix.h"
#include "platform/resources/ResourceMapImplPosix.h"
#include "support/TestSupport.h"
#include "uia/src/Events/FourCC_UIA.h"
#include "uia/src/Services/AppModuleStartup_UIA.h"
#include "uia/src/Services/ModuleBundle_UIA.h"
#include "uia/src/Services/ResourceMap_UIA.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AppModule_test {

using namespace uia_test;
using QZ::GP::FileName;
namespace fs = std::filesystem;

namespace {

// Logs what the module asks of it. Set initResult before attachApplication, because init runs
// inside that call.
struct CountingApp : Application {
    bool init() override
    {
        ++inits;
        return initResult;
    }
    void deInit(bool succeeded) override
    {
        // The flag tells whether init had succeeded: {true} after a good start, {false} after a
        // failed one. It is logged before the base class does its own cleaning up.
        deInits.push_back(succeeded);
        Application::deInit(succeeded);
    }
    void preprocessURLorPath(std::string& text, bool isURL) override
    {
        rewritten.push_back(isURL ? "url" : "path");
        // Edits the caller's text in place: with the prefix "/tmp/launch/" the name "a" becomes
        // "/tmp/launch/a". An empty prefix leaves the text as it was.
        text = prefix + text;
    }
    bool initResult = true;
    int inits = 0;
    std::vector<bool> deInits;
    std::vector<std::string> rewritten;
    std::string prefix;
};

// A bundle folder whose code is the C library (found through a symbol it
// exports): x.bundle/x.so links to it.
fs::path makeLibraryBundle(const std::string& name)
{
    Dl_info info{};
    // dladdr returns zero on failure; otherwise dli_fname is the path of the shared object that
    // holds the address.
    EXPECT_NE(::dladdr(reinterpret_cast<void*>(&::strlen), &info), 0);
    const fs::path folder = korvane_test::freshFolder(name + ".bundle");
    // create_symlink fails on a path that exists; freshFolder has just emptied the folder, so a
    // repeated run works too.
    fs::create_symlink(info.dli_fname, folder / (name + ".so"));
    return folder;
}

std::string readAllOf(QZ::GP::Stream& stream, size_t count)
{
    // The string gets its full length first, since readRaw writes straight into its storage.
    std::string bytes(count, '\0');
    stream.readRaw(bytes.data(), count);
    return bytes;
}

} // namespace

TEST(AppModule, FirstModuleBecomesCurrentAndCreateCallsInit)
{
    EXPECT_EQ(AppModule::getCurrentModule(), nullptr);
    {
        TestModule first;
        TestModule second;
        // The module built later does not replace the one that is already current.
        EXPECT_EQ(AppModule::getCurrentModule(), &first);
        // Has to be set before the startup's init, which asks the current module and passes its
        // failure on.
        first.initResult = false;
        EXPECT_FALSE(DETAIL::AppModuleStartup::init());
        EXPECT_FALSE(first.getInitResult());
        DETAIL::AppModuleStartup::deInit();
        // A failed init is still followed by deInit, which is told of the failure.
        EXPECT_EQ(first.deInitResults, std::vector<bool>{false});
    }
    EXPECT_EQ(AppModule::getCurrentModule(), nullptr); // no dangling module
}

TEST(AppModule, SecondAttachIsRefusedAndDetachRunsDeInit)
{
    TestModule module;
    module.create();
    // On the heap, as a module deletes an application still attached when it goes. The second one
    // can live on the stack because its attach is refused and the module never takes it over.
    auto* first = new CountingApp;
    CountingApp second;
    EXPECT_TRUE(module.attachApplication(first));
    EXPECT_EQ(first->getAppModule(), &module);
    EXPECT_FALSE(module.attachApplication(&second));
    EXPECT_EQ(Application::getApplication(), first);
    // The refusal comes before init, so the second application needs no deInit.
    EXPECT_EQ(second.inits, 0);

    EXPECT_EQ(module.detachApplication(), first);
    EXPECT_EQ(first->deInits, std::vector<bool>{true});
    EXPECT_EQ(first->getAppModule(), nullptr);
    EXPECT_FALSE(module.isApplicationAttached());
    EXPECT_EQ(module.detachApplication(), nullptr);
    // Detaching gave the application back to the test, which now has to delete it.
    delete first;
    module.destroy();
}

TEST(AppModule, FailedApplicationInitIsFollowedByItsDeInit)
{
    TestModule module;
    module.create();
    auto* app = new CountingApp;
    app->initResult = false;
    EXPECT_FALSE(module.attachApplication(app));
    // The deInit has already run by the time attachApplication returns false.
    EXPECT_EQ(app->deInits, std::vector<bool>{false});
    EXPECT_TRUE(module.isApplicationAttached()); // it stays attached
    // The module's destructor runs its deInit again and deletes it.
}

TEST(AppModule, ResourceMapIsAskedBeforeTheBundle)
{
    TestModule module;
    module.create();
    // The bundle's own resource files hold "FRM " 1 and 2 ...
    const fs::path folder = korvane_test::freshFolder("forms.lv2");
    // A resource lies at Resources/<type>/<number>. The type has four characters, so its trailing
    // blank belongs to the folder's name.
    fs::create_directories(folder / "Resources" / "FRM ");
    std::ofstream(folder / "Resources" / "FRM " / "1") << "bndl";
    std::ofstream(folder / "Resources" / "FRM " / "2") << "only";
    std::unique_ptr<DETAIL::ModuleBundle> install(DETAIL::ModuleBundle::openInstallFolder(folder.string()));
    module.setOSInst(install.get());
    // ... and the container's map another of the same number.
    ASSERT_TRUE(s_theResourceMap.addResource(fourCC("FRM "), 1, "cont", 4));
    EXPECT_FALSE(s_theResourceMap.addResource(fourCC("FRM "), 1, "late", 4)); // the first wins

    std::unique_ptr<QZ::GP::Stream> fromMap(module.getResource(1, "FRM ", QZ::GP::Endian::eBigEndian));
    ASSERT_TRUE(fromMap);
    // The byte order asked for is set on the stream even when the bytes come from the map.
    EXPECT_EQ(fromMap->getByteOrder(), QZ::GP::Endian::eBigEndian);
    EXPECT_EQ(readAllOf(*fromMap, 4), "cont");
    std::unique_ptr<QZ::GP::Stream> fromBundle(module.getResource(2, "FRM ", QZ::GP::Endian::eLittleEndian));
    ASSERT_TRUE(fromBundle);
    EXPECT_EQ(readAllOf(*fromBundle, 4), "only");
    // Number 3 is in neither place, which gives null rather than an empty stream.
    EXPECT_EQ(module.getResource(3, "FRM ", QZ::GP::Endian::eLittleEndian), nullptr);

    module.destroy();
    EXPECT_TRUE(s_theResourceMap.isEmpty()); // emptied with the module
    // install was declared after module and is destroyed before it, so the module must let go of
    // the pointer here.
    module.setOSInst(nullptr);
}

TEST(AppModule, LoadingTheSameBundleCountsUseAndUnloadsAtZero)
{
    TestModule module;
    module.create();
    const fs::path folder = makeLibraryBundle("libc");
    const FileName name(FileName::POSIX2HFSPath(folder.string()));
    OSModule* loaded = module.loadModule(name);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getUseCount(), 1);
    EXPECT_NE(loaded->getEntryPoint("strlen"), nullptr);
    EXPECT_EQ(loaded->getEntryPoint("no_such_entry_point_here"), nullptr);
    // Loading the same name again gives the same object and raises its count from 1 to 2.
    // unloadModule returns what is left, 1 and then 0, and loaded is not used after that.
    EXPECT_EQ(module.loadModule(name), loaded);
    EXPECT_EQ(loaded->getUseCount(), 2);
    EXPECT_EQ(module.unloadModule(loaded), 1);
    EXPECT_EQ(module.unloadModule(loaded), 0);

    // A folder without its library, and a plain file, are not bundles.
    const fs::path empty = korvane_test::freshFolder("empty.bundle");
    // The folder exists but holds no empty.so, the name makeLibraryBundle would give its code.
    EXPECT_EQ(module.loadModule(FileName(FileName::POSIX2HFSPath(empty.string()))), nullptr);
    std::ofstream(empty / "plain.so") << "not code";
    EXPECT_EQ(module.loadModule(FileName(FileName::POSIX2HFSPath((empty / "plain.so").string()))), nullptr);
    module.destroy();
}

TEST(AppModule, VersionFromTheCompiledInRecordOrUnknown)
{
    const fs::path folder = korvane_test::freshFolder("korvane.lv2");
    std::unique_ptr<DETAIL::ModuleBundle> install(DETAIL::ModuleBundle::openInstallFolder(folder.string()));
    OSModule program;
    program.create(install.get(), FileName());
    EXPECT_FALSE(program.getName().isEmpty()); // taken from the folder
    EXPECT_EQ(program.getVersion(), 0x10000u);
    // getVersionInfo appends to the string, so the caller's "Version " stays in front of the
    // number.
    std::string text = "Version ";
    EXPECT_TRUE(program.getVersionInfo(text));
    EXPECT_EQ(text, "Version 1.0.0");

    // A loaded bundle without a record of its own.
    const fs::path other = makeLibraryBundle("other");
    std::unique_ptr<DETAIL::ModuleBundle> plain(DETAIL::ModuleBundle::load(other.string()));
    ASSERT_TRUE(plain);
    OSModule module;
    module.create(plain.get(), FileName());
    std::string unknown;
    // Without a record the call returns false but still fills in a placeholder, and the numeric
    // version is 0.
    EXPECT_FALSE(module.getVersionInfo(unknown));
    EXPECT_EQ(unknown, "?.??.???");
    EXPECT_EQ(module.getVersion(), 0u);
    program.reset();
    module.reset();
}

TEST(AppModule, ShortVersionIsTheWordAfterTheLastBlankAndNeverReadsPastTheRecord)
{
    struct Case {
        std::vector<uint8_t> record;
        bool ok;
        std::string text;
    };
    // The seventh byte is the length of the text behind it: 11 for "Korvane 2.3", whose last blank
    // leaves "2.3". Text without a blank is taken whole. A length of 200 with three bytes left is
    // cut to "a b", giving "b". Six bytes end before the length and count as an empty text; five
    // are refused.
    const Case cases[] = {
        {{2, 0x31, 0x80, 0, 0, 0, 11, 'K', 'o', 'r', 'v', 'a', 'n', 'e', ' ', '2', '.', '3'}, true, "2.3"},
        {{2, 0x31, 0x80, 0, 0, 0, 3, '2', '.', '3'}, true, "2.3"},
        {{2, 0x31, 0x80, 0, 0, 0, 200, 'a', ' ', 'b'}, true, "b"}, // length beyond the end
        {{2, 0x31, 0x80, 0, 0, 0}, true, ""},
        {{2, 0x31, 0x80, 0, 0}, false, "?.??.???"},
    };
    for (const Case& c : cases) {
        // Its value is not used: the address is the key under which the map is registered, and the
        // module finds the map by being created with the same address.
        int bundle = 0;
        QZ::GP::ResourceMapImplPosix map;
        map.add(fourCC("vers"), 1, c.record);
        QZ::GP::ResourceMapImplPosix::registerMap(&bundle, &map);
        OSModule module;
        module.create(&bundle, FileName("Root:x"));
        std::string out;
        EXPECT_EQ(module.getVersionInfo(out), c.ok);
        EXPECT_EQ(out, c.text);
        // The registry holds a pointer to this local map, so the map is taken out before the end
        // of the loop's body destroys it.
        QZ::GP::ResourceMapImplPosix::unregisterMap(&map);
        module.reset();
    }
}

TEST(AppModule, OpenHandsTheTextToTheLauncherAsOneArgumentWithoutAShell)
{
    TestModule module;
    module.create();
    auto* app = new CountingApp;
    module.attachApplication(app);
    const std::string saved = DETAIL::DesktopLaunchPosix::getLauncher();
    // tee opens its one argument for writing: a FIFO there shows that the
    // launcher got exactly this text, shell characters and all.
    DETAIL::DesktopLaunchPosix::setLauncher("tee");
    const fs::path folder = korvane_test::freshFolder("launch");
    const std::string name = "a b; touch pwned $(id)";
    const fs::path fifo = folder / name;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened before the launch: a non-blocking read end opens at once without a writer, and with a
    // reader present the launcher's open for writing does not block.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);

    // The application turns the bare name into the FIFO's full path, which shows that openDoc
    // passes its text through preprocessURLorPath before launching.
    app->prefix = folder.string() + "/";
    EXPECT_TRUE(module.openDoc(name.c_str()));
    pollfd p{reader, POLLIN, 0};
    // poll reports a hang-up even though just POLLIN is asked for, so a writer that closes without
    // writing ends the wait. Had the text been split at its blanks, the FIFO would have had no
    // writer and the poll would time out after 5000 ms.
    EXPECT_EQ(::poll(&p, 1, 5000), 1); // the launcher opened it and closed it again
    ::close(reader);
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    EXPECT_EQ(app->rewritten, std::vector<std::string>{"path"});

    // With a prefix the texts below would start with a slash and no longer look like options.
    app->prefix.clear();
    EXPECT_FALSE(module.openURL(nullptr));
    EXPECT_FALSE(module.openURL("--help")); // never an option
    EXPECT_FALSE(module.openDoc("-"));
    // A launcher that cannot be found is reported to the caller as false.
    DETAIL::DesktopLaunchPosix::setLauncher("no-such-launcher-program");
    EXPECT_FALSE(module.openURL("https://example.org/"));
    DETAIL::DesktopLaunchPosix::setLauncher(saved);
    module.destroyApplication();
    module.destroy();
}

}  // namespace AppModule_test
