// Saves a store in a tight loop until killed; tells its parent once it has started.
#include "store/json_store.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    kelo::JsonStore store(QString::fromLocal8Bit(argv[1]), {{"counter", 0}});
    std::printf("writing\n");
    std::fflush(stdout);
    for (long counter = 1;; ++counter) {
        store.set("counter", counter);
        store.set("padding", std::string(4096, static_cast<char>('a' + counter % 26)));
        store.flush();
    }
}
