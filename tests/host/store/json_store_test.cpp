#include "store/json_store.h"
#include "store/store_registry.h"

#include "c_locale_test.h"
#include "store_files.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace kelo {
namespace {

using test::readFile;
using test::writeFile;
const nlohmann::ordered_json& kDefaults = test::kDefaultSettings;

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

using JsonStoreTest = test::StoreFolderTest;

TEST_F(JsonStoreTest, LaysTheFileOutPrettyPrinted) {
    JsonStore store(path(), kDefaults);
    store.set("appsToWatch",
              nlohmann::json::array({"/Applications/Mail.app", "/Applications/Zoom.app"}));
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(readFile(path()), "{\n"
                                "  \"launchAtLogin\": false,\n"
                                "  \"keepDisplayOn\": true,\n"
                                "  \"appsToWatch\": [\n"
                                "    \"/Applications/Mail.app\",\n"
                                "    \"/Applications/Zoom.app\"\n"
                                "  ]\n"
                                "}");
    store.set("appsToWatch", nlohmann::json::array());
    store.set("nested", {{"empty", nlohmann::json::object()}});
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(readFile(path()),
              "{\n  \"launchAtLogin\": false,\n  \"keepDisplayOn\": true,\n"
              "  \"appsToWatch\": [],\n  \"nested\": {\n    \"empty\": {}\n  }\n}");
}

TEST_F(JsonStoreTest, OpeningMergesTheFileOverTheDefaultsAndWritesNothing) {
    struct Case {
        const char* name;
        const char* file; // nullptr: no file
        nlohmann::json expected;
    };
    const Case cases[] = {
        {"no file", nullptr, kDefaults},
        {"one key",
         R"({"keepDisplayOn": false})",
         {{"launchAtLogin", false},
          {"keepDisplayOn", false},
          {"appsToWatch", nlohmann::json::array()}}},
        {"extra member kept",
         R"({"version": 3, "launchAtLogin": true})",
         {{"launchAtLogin", true},
          {"keepDisplayOn", true},
          {"appsToWatch", nlohmann::json::array()},
          {"version", 3}}},
        {"wrong types are the reader's business",
         R"({"keepDisplayOn": "true"})",
         {{"launchAtLogin", false},
          {"keepDisplayOn", "true"},
          {"appsToWatch", nlohmann::json::array()}}},
        {"not JSON", "{\"keepDisplayOn\": fal", kDefaults},
        {"not an object", "[true, false]", kDefaults},
        {"empty", "", kDefaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        if (c.file)
            writeFile(path(), c.file);
        JsonStore store(path(), kDefaults);
        nlohmann::json entries = nlohmann::json::object();
        for (const auto& entry : store.entries())
            entries[entry[0].get<std::string>()] = entry[1];
        EXPECT_EQ(entries, c.expected);
        spin(150);
        EXPECT_EQ(readFile(path()), c.file ? c.file : "<missing>");
        EXPECT_EQ(store.writes(), 0);
    }
}

TEST_F(JsonStoreTest, MalformedFileIsReplacedByTheFirstWrite) {
    writeFile(path(), "\x01garbage");
    JsonStore store(path(), kDefaults);
    store.set("keepDisplayOn", true);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(nlohmann::json::parse(readFile(path()))["keepDisplayOn"], true);
}

TEST_F(JsonStoreTest, ABurstOfChangesGivesOneWriteAfterTheLast) {
    JsonStore store(path(), kDefaults, std::chrono::milliseconds(100));
    store.set("keepDisplayOn", false);
    spin(30);
    store.set("keepDisplayOn", true);
    store.set("launchAtLogin", true);
    spin(60); // 90 ms after the first change, 60 after the last: nothing written yet
    EXPECT_EQ(store.writes(), 0);
    EXPECT_EQ(readFile(path()), "<missing>");
    spin(200);
    EXPECT_EQ(store.writes(), 1);
    const auto saved = nlohmann::json::parse(readFile(path()));
    EXPECT_EQ(saved["keepDisplayOn"], true);
    EXPECT_EQ(saved["launchAtLogin"], true);
    EXPECT_TRUE(store.flush()); // nothing changed since: no second write
    EXPECT_EQ(store.writes(), 1);
}

TEST_F(JsonStoreTest, RegistryResolvesInsideTheDataFolderOnly) {
    StoreRegistry stores(QDir(dir_.filePath("app.kelo.Kelo")));
    const auto rid = stores.load("store.json", kDefaults);
    EXPECT_EQ(stores.load("./store.json", kDefaults), rid); // same file, same store
    stores.store(rid).set("keepDisplayOn", false);
    stores.flushAll();
    EXPECT_EQ(
        nlohmann::json::parse(readFile(dir_.filePath("app.kelo.Kelo/store.json")))["keepDisplayOn"],
        false);
    for (const char* bad : {"", "/tmp/x.json", "../x.json", "a/../../x.json", "a\\b.json"})
        EXPECT_THROW(stores.load(bad, kDefaults), std::runtime_error) << bad;
}

// A writer process saves as fast as it can and is killed at random moments: the file is
// always either absent (before the first save) or one whole, well-formed record.
TEST_F(JsonStoreTest, SurvivesBeingKilledWhileWriting) {
    auto* random = QRandomGenerator::global();
    int sawFile = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess writer;
        writer.start(KELO_STORE_WRITER, {path()});
        ASSERT_TRUE(writer.waitForStarted(5000));
        ASSERT_TRUE(writer.waitForReadyRead(5000)); // it has begun writing
        spin(static_cast<int>(random->bounded(5, 60)));
        writer.kill();
        writer.waitForFinished(5000);
        const std::string text = readFile(path());
        if (text == "<missing>")
            continue;
        ++sawFile;
        const auto saved = nlohmann::json::parse(text, nullptr, false);
        ASSERT_TRUE(saved.is_object()) << "round " << round << ": " << text;
        EXPECT_TRUE(saved["counter"].is_number());
        EXPECT_EQ(saved["padding"].get<std::string>().size(), 4096u);
    }
    EXPECT_GT(sawFile, 0);
}

// Kelo runs with the desktop's locale: a number with a fraction keeps its decimal point in the
// file and reads back the same.
class JsonStoreInLocaleTest : public CLocaleTest {
protected:
    QTemporaryDir dir_;
};

TEST_P(JsonStoreInLocaleTest, WritesAndReadsFractionsWithADecimalPoint) {
    const QString path = dir_.filePath("store.json");
    {
        JsonStore store(path, kDefaults);
        store.set("scale", 1.25);
        ASSERT_TRUE(store.flush());
    }
    EXPECT_NE(readFile(path).find("\"scale\": 1.25\n"), std::string::npos) << readFile(path);
    const JsonStore reopened(path, kDefaults);
    EXPECT_EQ(reopened.entries().back(), nlohmann::json::array({"scale", 1.25}));
}

INSTANTIATE_TEST_SUITE_P(DecimalComma, JsonStoreInLocaleTest,
                         ::testing::ValuesIn(kDecimalCommaLocales), localeTestName);

} // namespace
} // namespace kelo
