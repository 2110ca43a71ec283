// Settings files that someone else made: each is refused or bounded, never followed out of the
// folder, and what the person had is kept beside the store.
#include "store/json_store.h"

#include "store_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kelo {
namespace {

using test::readFile;
using test::writeFile;
const nlohmann::ordered_json& kDefaults = test::kDefaultSettings;

nlohmann::json entriesOf(const JsonStore& store) {
    nlohmann::json entries = nlohmann::json::object();
    for (const auto& entry : store.entries())
        entries[entry[0].get<std::string>()] = entry[1];
    return entries;
}

std::string nested(int depth) {
    return R"({"keepDisplayOn": false, "appsToWatch": )" + std::string(depth, '[') +
           std::string(depth, ']') + "}";
}

class HostileStoreFileTest : public test::StoreFolderTest {
protected:
    QString aside() const { return path() + ".bad"; }
    QTemporaryDir outside_;
};

// Each of these is not a settings file Kelo can use: it opens with the defaults, at once, and
// the first save keeps the old entry beside the new file.
TEST_F(HostileStoreFileTest, UnusableFilesGiveTheDefaultsAndAreKeptAside) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        bool keptAsRegularFile;
    };
    const std::string deep = nested(100000);
    const Case cases[] = {
        {"arrays nested 100,000 deep", [&](const QString& p) { writeFile(p, deep); }, true},
        {"arrays nested 1,000 deep", [](const QString& p) { writeFile(p, nested(1000)); }, true},
        {"a valid file over the size limit",
         [](const QString& p) {
             writeFile(p, R"({"keepDisplayOn": false, "pad": ")" +
                              std::string(JsonStore::kMaxFileBytes, 'x') + "\"}");
         },
         true},
        {"a compact file over the size limit once laid out",
         [](const QString& p) {
             // 18 kB, but each zero takes a line of its own, indented 126 blanks deep.
             std::string zeros(2 * 9000, ',');
             for (std::size_t i = 0; i < zeros.size(); i += 2)
                 zeros[i] = '0';
             zeros.pop_back();
             writeFile(p, R"({"keepDisplayOn": false, "pad": )" + std::string(62, '[') + zeros +
                              std::string(62, ']') + "}");
         },
         true},
        {"not JSON", [](const QString& p) { writeFile(p, "{\"keepDisplayOn\": fal"); }, true},
        {"a FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(qPrintable(p), 0600), 0); }, false},
        {"a link to /dev/zero", [](const QString& p) { QFile::link("/dev/zero", p); }, false},
        {"a folder", [](const QString& p) { QDir().mkdir(p); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir_.path()).removeRecursively();
        QDir().mkpath(dir_.path());
        c.make(path());
        const std::string before = c.keptAsRegularFile ? readFile(path()) : "";
        JsonStore store(path(), kDefaults);
        EXPECT_EQ(entriesOf(store), nlohmann::json(kDefaults));

        ASSERT_TRUE(store.set("keepDisplayOn", false));
        ASSERT_TRUE(store.flush());
        EXPECT_EQ(nlohmann::json::parse(readFile(path()))["keepDisplayOn"], false);
        EXPECT_TRUE(QFileInfo(path()).isFile() && !QFileInfo(path()).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(aside()) || QFileInfo(aside()).isSymLink());
        if (c.keptAsRegularFile) {
            EXPECT_EQ(readFile(aside()), before);
        }
    }
}

TEST_F(HostileStoreFileTest, OneInvalidByteCostsOnlyTheTextThatHoldsIt) {
    writeFile(path(), "{\"launchAtLogin\": true, \"keepDisplayOn\": false, "
                      "\"appsToWatch\": [\"/opt/Caf\xe9.app\", \"/opt/Mail.app\"]}");
    JsonStore store(path(), kDefaults);
    const nlohmann::json entries = entriesOf(store);
    EXPECT_EQ(entries["launchAtLogin"], true);
    EXPECT_EQ(entries["keepDisplayOn"], false);
    EXPECT_EQ(entries["appsToWatch"],
              nlohmann::json::array({"/opt/Caf\xEF\xBF\xBD.app", "/opt/Mail.app"}));
}

TEST_F(HostileStoreFileTest, NeverWritesThroughALink) {
    const QString target = outside_.filePath("dotfiles-store.json");
    const std::string theirs = R"({"keepDisplayOn": false})";
    writeFile(target, theirs);
    ASSERT_TRUE(QFile::link(target, path()));
    {
        JsonStore store(path(), kDefaults);
        // What the link points to is read...
        EXPECT_EQ(entriesOf(store)["keepDisplayOn"], false);
        ASSERT_TRUE(store.set("launchAtLogin", true));
        ASSERT_TRUE(store.flush());
    }
    // ...but the save replaces the link itself.
    EXPECT_EQ(readFile(target), theirs);
    EXPECT_FALSE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(nlohmann::json::parse(readFile(path()))["launchAtLogin"], true);

    // A dangling link does not get its target created.
    QFile::remove(path());
    const QString missing = outside_.filePath("not-there.json");
    ASSERT_TRUE(QFile::link(missing, path()));
    JsonStore fresh(path(), kDefaults);
    ASSERT_TRUE(fresh.set("launchAtLogin", true));
    ASSERT_TRUE(fresh.flush());
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_TRUE(QFileInfo(path()).isFile());
}

TEST_F(HostileStoreFileTest, RefusesAValueThatWouldOutgrowTheFile) {
    JsonStore store(path(), kDefaults);
    EXPECT_FALSE(store.set("pad", std::string(JsonStore::kMaxFileBytes, 'x')));
    EXPECT_EQ(entriesOf(store), nlohmann::json(kDefaults));
    EXPECT_TRUE(store.set("appsToWatch", nlohmann::json::array({"/opt/Mail.app"})));
}

// The data folder on a small file system that fills up: a save that cannot complete leaves the
// previous file whole, and the change is written once there is room again.
TEST_F(HostileStoreFileTest, AFullDiskKeepsThePreviousFileWhole) {
    const QString mountPoint = dir_.filePath("small-disk");
    QDir().mkpath(mountPoint);
    if (::geteuid() != 0 ||
        QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", mountPoint}) != 0)
        GTEST_SKIP() << "mounting a small file system needs root";
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute("umount", {at}); }
    } unmount{mountPoint};

    const QString file = mountPoint + "/store.json";
    {
        JsonStore first(file, kDefaults);
        ASSERT_TRUE(first.set("appsToWatch", nlohmann::json::array({"/opt/Zoom.app"})));
        ASSERT_TRUE(first.flush());
    }
    const std::string saved = readFile(file);
    const QString filler = mountPoint + "/filler";
    {
        std::ofstream fill(filler.toStdString(), std::ios::binary);
        const std::string block(4096, 'f');
        for (int i = 0; i < 64 && fill; ++i)
            fill << block << std::flush;
    }

    JsonStore store(file, kDefaults);
    ASSERT_TRUE(store.set("appsToWatch", nlohmann::json::array({std::string(16384, 'a')})));
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(readFile(file), saved);
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden).size(), 2); // no leftovers

    QFile::remove(filler);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(nlohmann::json::parse(readFile(file))["appsToWatch"][0].get<std::string>().size(),
              16384u);
}

} // namespace
} // namespace kelo
