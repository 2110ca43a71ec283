#pragma once

#include <optional>

namespace kelo::link {

// A connected pair of stream sockets, both closed on exec.
struct SocketPair {
    int parent = -1;
    int child = -1;
};

std::optional<SocketPair> makeSocketPair();

// Lets the descriptor survive exec. Only async-signal-safe calls: runs between fork and exec.
bool keepAcrossExec(int descriptor);

// Makes an inherited descriptor close on exec again, so the process's own children don't get it.
bool closeOnExec(int descriptor);

// Whether the descriptor is open and a stream socket.
bool isStreamSocket(int descriptor);

void closeDescriptor(int descriptor);

} // namespace kelo::link
