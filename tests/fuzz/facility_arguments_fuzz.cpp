// Any calls to the shell facilities' operations, with any argument texts, through the facility
// router. The operations read their arguments as shell_facilities.cpp does; what each read
// returns is checked against the argument object. The widgets behind them are left out.
#include "fuzz_calls.h"

#include "calls/call_table.h"
#include "store/store_content.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace kelo;

// Each value picks one accessor of CallArguments in read(); a new value needs a case there, or it
// runs into the trap at the end.
enum class Read {
    Uint32,
    OptionalUint32,
    Int,
    Bool,
    String,
    OptionalString,
    StringArray,
    Number,
    Any,
    Object,
    Array,
};

// The bounds count for Read::Int alone; the other kinds leave them at 0 and read() ignores them.
struct Argument {
    Read read;
    const char* name;
    std::int64_t min = 0;
    std::int64_t max = 0;
};

// The arguments are read and checked in the order listed, and only then does `then` run, on the
// same CallArguments.
struct Operation {
    const char* name;
    std::vector<Argument> arguments;
    // What the operation does with its arguments besides reading them, widgets aside.
    std::function<void(const CallArguments&)> then;
};

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// Both ends are allowed and fractions pass: 320 by 480.5 is accepted, while a width of 0 is failed
// under the name of that side.
void checkWindowSize(const CallArguments& a) {
    for (const char* side : {"width", "height"}) {
        const double value = a.requiredNumber(side);
        if (value < 1 || value > 16384)
            a.fail(side, "expected a number from 1 to 16384");
    }
}

// Defaults that are absent or null count as an empty object; an array such as [1] is failed before
// the store code sees it.
void loadStore(const CallArguments& a) {
    const nlohmann::json defaults = a.anyValue("defaults");
    if (!defaults.is_null() && !defaults.is_object())
        a.fail("defaults", "expected an object");
    const auto content = storeContent("", defaults.is_null() ? nlohmann::ordered_json::object()
                                                             : nlohmann::ordered_json(defaults));
    // A null json has size 0, as does the empty object put in its place, so one comparison covers
    // both cases. A difference means that a default was lost or added.
    if (!content || content->size() != defaults.size())
        __builtin_trap(); // the defaults alone are always a usable store
    (void)storeFileText(*content);
}

// Wraps the pair in an object of one member, since storeFileText takes whole store content. The
// text is dropped: the point is that any key and value can be put through it.
void setStoreValue(const CallArguments& a) {
    nlohmann::ordered_json changed = nlohmann::ordered_json::object();
    changed[a.requiredString("key")] = nlohmann::ordered_json(a.anyValue("value"));
    (void)storeFileText(changed);
}

// Reads a number within bounds that the call itself gives, so every range gets tried.
void readWithinGivenBounds(const CallArguments& a) {
    const std::int64_t min = a.requiredInt("min", kInt64Min, kInt64Max);
    const std::int64_t max = a.requiredInt("max", kInt64Min, kInt64Max);
    // No number lies in a reversed range such as 5 to 3, so n is not read at all.
    if (min > max)
        return;
    const std::int64_t n = a.requiredInt("n", min, max);
    if (n < min || n > max)
        __builtin_trap();
}

// The table is static because the router's handlers keep references to its elements; it must
// outlive them and never be changed once built.
const std::vector<Operation>& operations() {
    using R = Read;
    static const std::vector<Operation> table = {
        {"menu.create", {{R::Array, "items"}}, {}},
        {"menu.get", {{R::Uint32, "rid"}, {R::String, "id"}}, {}},
        {"menu.items", {{R::Uint32, "rid"}}, {}},
        {"menu.setText", {{R::Uint32, "rid"}, {R::String, "text"}}, {}},
        {"menu.setEnabled", {{R::Uint32, "rid"}, {R::Bool, "enabled"}}, {}},
        {"menu.setChecked", {{R::Uint32, "rid"}, {R::Bool, "checked"}}, {}},
        {"menu.setIcon", {{R::Uint32, "rid"}, {R::String, "icon"}}, {}},
        {"menu.insert",
         {{R::Uint32, "rid"}, {R::Object, "item"}, {R::Int, "position", 0, 1 << 20}},
         {}},
        {"menu.remove", {{R::Uint32, "rid"}, {R::Uint32, "item"}}, {}},
        {"tray.getById", {{R::String, "id"}}, {}},
        {"tray.setMenu", {{R::String, "id"}, {R::Uint32, "menu"}}, {}},
        {"tray.setShowMenuOnLeftClick", {{R::String, "id"}, {R::Bool, "show"}}, {}},
        {"tray.setIcon", {{R::String, "id"}, {R::String, "path"}}, {}},
        {"tray.setTitle", {{R::String, "id"}, {R::OptionalString, "title"}}, {}},
        {"window.isVisible", {}, {}},
        {"window.show", {}, {}},
        {"window.setSize", {{R::Number, "width"}, {R::Number, "height"}}, checkWindowSize},
        {"store.load", {{R::Any, "defaults"}, {R::String, "path"}}, loadStore},
        {"store.entries", {{R::Uint32, "rid"}}, {}},
        {"store.set", {{R::Uint32, "rid"}, {R::String, "key"}, {R::Any, "value"}}, setStoreValue},
        {"autostart.enable", {}, {}},
        {"os.locale", {}, {}},
        {"app.resolveResource", {{R::String, "path"}}, {}},
        {"app.exit", {{R::Int, "code", -2147483648LL, 2147483647LL}}, {}},
        // The accessors the host commands use, and numbers within any bounds.
        {"probe.optional", {{R::OptionalUint32, "duration"}, {R::StringArray, "apps"}}, {}},
        {"probe.range", {}, readWithinGivenBounds},
    };
    return table;
}

// Turns every kind of result into json, so that readAsSent can compare it with the member sent
// whatever its type. Traps where a value breaks what its accessor stands for, such as a number
// outside the bounds asked for.
nlohmann::json read(const CallArguments& a, const Argument& argument) {
    switch (argument.read) {
    case Read::Uint32:
        return a.requiredUint32(argument.name);
    case Read::OptionalUint32:
        // Tests for presence, not for the value: a duration of 0 comes back as 0, and only a
        // missing one as null.
        return a.optionalUint32(argument.name) ? nlohmann::json(*a.optionalUint32(argument.name))
                                               : nlohmann::json(nullptr);
    case Read::Int: {
        const std::int64_t n = a.requiredInt(argument.name, argument.min, argument.max);
        if (n < argument.min || n > argument.max)
            __builtin_trap();
        return n;
    }
    case Read::Bool:
        return a.requiredBool(argument.name);
    case Read::String:
        return a.requiredString(argument.name);
    case Read::OptionalString:
        return a.optionalString(argument.name) ? nlohmann::json(*a.optionalString(argument.name))
                                               : nlohmann::json(nullptr);
    case Read::StringArray:
        return a.requiredStringArray(argument.name);
    case Read::Number: {
        const double d = a.requiredNumber(argument.name);
        // JSON has no infinity or NaN, and the library would write either as null, so the answer
        // would hide such a value.
        if (!std::isfinite(d))
            __builtin_trap();
        return d;
    }
    case Read::Any:
        return a.anyValue(argument.name);
    case Read::Object: {
        const nlohmann::json& object = a.requiredObject(argument.name);
        if (!object.is_object())
            __builtin_trap();
        return object;
    }
    case Read::Array: {
        const nlohmann::json& array = a.requiredArray(argument.name);
        if (!array.is_array())
            __builtin_trap();
        return array;
    }
    }
    // Every enumerator returns from its case above, so only a value outside the enum gets here.
    __builtin_trap();
}

// What was read is the member as sent (numbers compare by value); absent and null read as null.
bool readAsSent(const nlohmann::json& sent, const char* name, const nlohmann::json& got) {
    const auto it = sent.find(name);
    const nlohmann::json member = it == sent.end() ? nlohmann::json(nullptr) : *it;
    // The library compares integers and floats by value, so an accessor may turn a sent 6e1 into
    // the integer 60 and still match.
    return got == member;
}

// The argument text of the call being routed, for checking what the operations read.
std::string_view currentArgs;

// Built on the first call and kept for all later inputs. The handlers hold no state of their own;
// they get the raw argument text through currentArgs, because CallArguments only offers the reads
// under test.
CallTable& router() {
    static CallTable router = [] {
        CallTable table;
        for (const Operation& operation : operations()) {
            // Captures a reference to the table's element, not to the loop variable's own storage,
            // so it stays valid after the loop.
            table.add(operation.name, [&operation](const CallArguments& a) {
                // The router accepted the text: it is blank or an object of bounded nesting.
                auto sent = nlohmann::json::parse(currentArgs, nullptr, false);
                // With exceptions turned off, blank text parses to a discarded value. Taking it as
                // an empty object makes each argument count as absent.
                if (sent.is_discarded())
                    sent = nlohmann::json::object();
                // The values read become the answer, which puts them through the router's
                // conversion to JSON text as well. An operation without arguments answers an empty
                // array.
                nlohmann::json results = nlohmann::json::array();
                for (const Argument& argument : operation.arguments) {
                    results.push_back(read(a, argument));
                    // Compares straight after each read, so a wrong value traps before a later
                    // argument can be refused and hide it.
                    if (!readAsSent(sent, argument.name, results.back()))
                        __builtin_trap();
                }
                // Operations listed with {} have an empty function here, and calling that would
                // throw std::bad_function_call.
                if (operation.then)
                    operation.then(a);
                return results;
            });
        }
        return table;
    }();
    return router;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (const fuzz::Call& call : fuzz::callsIn(input)) {
        // Must be set before dispatch, since the handler reads it while the call runs. It is a
        // view into the fuzzer's data and is valid only until this function returns; the next
        // input sets it again before any handler runs.
        currentArgs = call.args;
        const auto answer = router().dispatch(call.name, call.args);
        // A call without an answer passes unchecked. A success must be JSON text; a rejection must
        // be a JSON string containing the call's name, so one for menu.get has to mention
        // "menu.get".
        if (answer &&
            !(answer->ok ? fuzz::isJson(answer->json) : fuzz::namesCall(answer->json, call.name)))
            __builtin_trap();
    }
    return 0;
}
