// Reads JSON text into a tree, enough to check what a program wrote.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zeko::test {

struct JsonValue {
    using Array = std::vector<JsonValue>;
    using Object = std::map<std::string, JsonValue>;
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value;

    const JsonValue &operator[](const std::string &key) const;  // throws when absent
    const JsonValue &operator[](size_t index) const;
    const Array &AsArray() const { return std::get<Array>(value); }
    const std::string &AsString() const { return std::get<std::string>(value); }
    double AsNumber() const { return std::get<double>(value); }
    bool AsBool() const { return std::get<bool>(value); }
    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    bool Has(const std::string &key) const;
};

// Nothing when the text is not exactly one JSON value.
std::optional<JsonValue> ParseJson(const std::string &text);

}  // namespace zeko::test
