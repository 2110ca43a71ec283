#pragma once

#include <optional>
#include <string>
#include <variant>

namespace kelo {

// The registration that starts the program when the user logs in. Failures are texts.
class LoginItems {
public:
    using Failure = std::string;
    template <typename T> using Result = std::variant<T, Failure>;
    struct Done {};

    virtual ~LoginItems() = default;
    virtual Result<bool> isRegistered() = 0;
    virtual Result<Done> registerItem() = 0;
    virtual Result<Done> unregisterItem() = 0;
};

} // namespace kelo
