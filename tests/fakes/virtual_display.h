#pragma once

#include <QProcess>
#include <QStringList>

namespace kelo::testing {

// An Xvfb of the test's own, ended with the object.
class VirtualDisplay {
public:
    // `arguments` go to Xvfb after the ones that pick a free display.
    explicit VirtualDisplay(const QStringList& arguments = {});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The display's name, such as ":3".
    std::string name() const { return name_; }

private:
    QProcess server_;
    std::string name_;
};

} // namespace kelo::testing
