#include "app/application.h"

int main(int argc, char** argv) {
    return kelo::runApplication(argc, argv);
}
