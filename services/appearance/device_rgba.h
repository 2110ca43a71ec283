#pragma once

namespace kelo {

// One colour as red, green, blue and alpha components in the device RGB space, normally 0 to 1.
struct DeviceRgba {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 1;
};

} // namespace kelo
