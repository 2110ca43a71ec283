#pragma once

// What the settings store tests share: the settings Kelo starts with, whole-file reads and
// writes, and a fresh folder holding the store's file.
#include "store/json_store.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace kelo::test {

inline const nlohmann::ordered_json kDefaultSettings = {
    {"launchAtLogin", false}, {"keepDisplayOn", true}, {"appsToWatch", nlohmann::json::array()}};

// The file's bytes, or "<missing>" when it cannot be opened.
inline std::string readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return file.readAll().toStdString();
}

inline void writeFile(const QString& path, const std::string& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(text.data(), static_cast<qint64>(text.size())),
              static_cast<qint64>(text.size()));
}

// A fresh folder per test, with the path the store's file takes in it.
class StoreFolderTest : public ::testing::Test {
protected:
    QString path() const { return dir_.filePath("store.json"); }
    QTemporaryDir dir_;
};

} // namespace kelo::test
