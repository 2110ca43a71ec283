#include "popover/window/popover_application.h"

int main(int argc, char** argv) {
    return kelo::runPopover(argc, argv);
}
