/*
 * Supplies starting inputs for the fuzz targets that read the host's text formats; the seed writer
 * saves each string as a file of its own. Calls and popover messages stand one to a line, so a
 * single seed is a whole session, and in the dispatcher's seeds each line meets the state left by
 * the lines before it. Well-formed input is mixed with input that is malformed or just past a
 * limit, giving the fuzzer both sides to mutate from.
 */
#include "host_seeds.h"

namespace kelo::fuzz {

std::vector<std::string> commandDispatcherSeeds() {
    return {
        "start_caffeinate {\"duration\":3600,\"keepDisplayOn\":true}\n"
        "check_caffeinate_status\n"
        "stop_caffeinate {}\n",
        "start_caffeinate {\"duration\":60,\"keepDisplayOn\":false}\n#fire\n"
        "check_caffeinate_status {}\n",
        "start_caffeinate {\"duration\":null,\"keepDisplayOn\":true}\n"
        "start_caffeinate {\"duration\":3.6e3,\"keepDisplayOn\":true}\n",
        "#refuse-create -536870212\nstart_caffeinate {\"keepDisplayOn\":true}\n"
        "start_caffeinate {\"keepDisplayOn\":true}\n#refuse-release -536870160\n"
        "stop_caffeinate\nstop_caffeinate\n",
        "are_apps_running {\"apps\":[\"Safari\",\"Mail\"]}\n"
        "icns_to_png_base64 {\"icns\":\"/Applications/Mail.app/Contents/Resources/a.icns\"}\n"
        "get_installed_and_running\ntheme\nget_build_number\nopen_website\n",
        "start_caffeinate {\"keepDisplayOn\":\"yes\"}\nare_apps_running {\"apps\":[1]}\n"
        "icns_to_png_base64 [1]\nstop_caffeinate {\"a\":[[[{}]]]}\nstart_caffeinat {}\n",
    };
}

// The rids need not belong to anything, since they are only read as numbers. Several values sit on
// a limit or one past it: 4294967295 is the largest uint32, -2147483648 is the lowest exit code
// allowed and 2147483648 is one above the highest, and 1e400 is too large for a double.
std::vector<std::string> facilityArgumentSeeds() {
    return {
        "menu.create {\"items\":[{\"id\":\"quit\",\"text\":\"Quit\",\"accelerator\":"
        "\"CmdOrCtrl+Q\"},{\"kind\":\"separator\"}]}\n"
        "menu.get {\"rid\":1,\"id\":\"quit\"}\nmenu.items {\"rid\":1}\n"
        "menu.setText {\"rid\":2,\"text\":\"Stop\"}\nmenu.setEnabled "
        "{\"rid\":2,\"enabled\":false}\n"
        "menu.setChecked {\"rid\":2,\"checked\":true}\nmenu.setIcon "
        "{\"rid\":2,\"icon\":\"awake\"}\n"
        "menu.insert {\"rid\":1,\"item\":{\"text\":\"Hour\"},\"position\":0}\n"
        "menu.remove {\"rid\":1,\"item\":3}\n",
        "tray.getById {\"id\":\"kelo\"}\ntray.setMenu {\"id\":\"kelo\",\"menu\":1}\n"
        "tray.setShowMenuOnLeftClick {\"id\":\"kelo\",\"show\":true}\n"
        "tray.setIcon {\"id\":\"kelo\",\"path\":\"icons/kelo/kelo-awake/icon.ico\"}\n"
        "tray.setTitle {\"id\":\"kelo\",\"title\":null}\n",
        "window.isVisible\nwindow.show {}\nwindow.setSize {\"width\":320,\"height\":480.5}\n"
        "window.setSize {\"width\":0,\"height\":1e400}\n",
        "store.load {\"path\":\"settings.json\",\"defaults\":{\"duration\":0,\"apps\":[]}}\n"
        "store.entries {\"rid\":1}\n"
        "store.set {\"rid\":1,\"key\":\"language\",\"value\":{\"tag\":\"de-DE\",\"n\":[1,2.5]}}\n"
        "store.load {\"path\":\"x\",\"defaults\":[1]}\n",
        "autostart.enable\nos.locale\napp.resolveResource {\"path\":\"../etc/passwd\"}\n"
        "app.exit {\"code\":-2147483648}\napp.exit {\"code\":2147483648}\n",
        "probe.optional {\"duration\":4294967295,\"flag\":false,\"apps\":[\"a\",\"\\u00e9\"]}\n"
        "probe.range {\"min\":-9223372036854775808,\"max\":9223372036854775807,"
        "\"n\":-1.0}\nprobe.range {\"min\":0,\"max\":18446744073709551615,\"n\":1e19}\n",
        // 2^63 - 1 as a double is 2^63, which no int64 holds.
        "probe.range {\"min\":0,\"max\":9223372036854775807,\"n\":9223372036854775807.0}\n",
    };
}

// The byte FF never occurs in valid UTF-8. The two long integers are the largest uint64 and the
// smallest int64. In the nested seed, the escaped quote and the bracket after it belong to the
// string and close nothing. The array is valid JSON but no object, and the seed after it stops
// before its value.
std::vector<std::string> storeContentSeeds() {
    return {
        "{\n  \"duration\": 3600,\n  \"keepDisplayOn\": true,\n  \"language\": \"fr-FR\"\n}",
        "{\"apps\":[\"Safari\",{\"name\":\"Mail\",\"on\":true}],\"window\":{\"w\":1.5e2,\"h\":-1}}",
        "{\"language\":\"d\xC3\xA9\xFF\",\"n\":18446744073709551615,\"m\":-9223372036854775808}",
        "{\"a\":{\"b\":{\"c\":[[[[{\"d\":\"\\u0000\\ud83d\\ude00\\\"]\"}]]]]}}}",
        "[1,2,3]",
        "{\"duration\":",
        "",
    };
}

// Messages for both ends of the link appear, each with its kind in "type". The id 4294967296 is
// 2^32, one more than a uint32 holds. The last seed also has args that are an array, a type that
// is a number and a message that is no object.
std::vector<std::string> popoverLinkSeeds() {
    return {
        "{\"type\":\"state\",\"state\":{\"caffeinate\":{\"running\":true},\"watchedApps\":[]}}\n"
        "{\"type\":\"show\",\"route\":\"app-list\",\"icon\":{\"x\":10,\"y\":0,\"width\":24,"
        "\"height\":24}}\n{\"type\":\"hide\"}\n",
        "{\"type\":\"reply\",\"id\":7,\"ok\":false,\"value\":\"NotRunning\"}\n"
        "{\"type\":\"show\",\"route\":\"\",\"icon\":null}\n",
        "{\"type\":\"call\",\"id\":1,\"name\":\"controller.start\",\"args\":{\"timeout\":60}}\n"
        "{\"type\":\"shown\"}\n{\"type\":\"hidden\"}\n",
        "{\"type\":\"call\",\"id\":4294967296,\"name\":\"../x\",\"args\":[]}\n{\"type\":\"show\","
        "\"route\":\"About\"}\n{\"type\":1}\n[]\n{\"type\":\"state\",\"state\":[[[[{}]]]]}\n",
    };
}

} // namespace kelo::fuzz
