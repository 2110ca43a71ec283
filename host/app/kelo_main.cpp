#include "app/resident.h"

int main(int argc, char** argv) {
    return kelo::runApplication(argc, argv);
}
