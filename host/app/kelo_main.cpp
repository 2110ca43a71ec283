#include "app/resident_entry.h"

int main(int argc, char** argv) {
    return kelo::runResident(argc, argv);
}
