#pragma once

#include "tray/tray_position.h"

#include <optional>
#include <string>

namespace kelo::sway {

// sway places Wayland windows itself (floating ones in the middle of the workspace) and no
// protocol lets a window say where it wants to be; its IPC socket (the i3 protocol, named by
// SWAYSOCK in the session) does. These are the few requests Kelo makes there.

enum class Message : unsigned { RunCommand = 0, GetTree = 4 };

// One request as the socket takes it: "i3-ipc", the payload's length and the message type (both
// 32-bit, in the machine's byte order), the payload.
std::string frame(Message type, const std::string& payload);

// Sends one request to the sway of this session and returns the payload of its reply. Nothing
// when SWAYSOCK names no socket that answers within `timeoutMs` (each step is bounded).
std::optional<std::string> request(Message type, const std::string& payload, int timeoutMs = 500);

// The output the person works on, and the part of it its workspace gets: what the bars leave.
struct OutputAreas {
    Rect output;
    Rect usable;
};

// The focused output in a GET_TREE reply (the one holding the focused node; else the first
// real output) and its visible workspace's rectangle. Nothing when the reply holds none.
std::optional<OutputAreas> focusedOutput(const std::string& tree);

// Where the tray is: a square at the right end of the bar, which is the strip along the top or
// bottom edge the workspace leaves (swaybar and waybar put the tray at their right end by
// default). Nothing when no bar takes room on that output.
std::optional<Rect> trayArea(const OutputAreas& areas);

// The command that floats the windows of process `pid` whose title matches `titlePattern` (a
// regular expression; empty: any) and moves them to the layout position (x, y).
std::string placeCommand(long pid, const std::string& titlePattern, int x, int y);

// The id of the focused node in a GET_TREE reply (a window, or a workspace when none has the
// focus), for focusCommand.
std::optional<long> focusedNode(const std::string& tree);
// The command that gives the focus back to node `id`.
std::string focusCommand(long id);

// Whether a RUN_COMMAND reply says every command succeeded (it matched a window and acted).
bool succeeded(const std::string& reply);

} // namespace kelo::sway
