// A small writer of JSON text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeko::cli {

// Nothing checks that Begin and End calls are paired, or that a Key comes before each value in an
// object.
class JsonWriter {
public:
    JsonWriter &BeginObject();
    JsonWriter &EndObject();
    JsonWriter &BeginArray();
    JsonWriter &EndArray();
    JsonWriter &Key(std::string_view key);
    JsonWriter &String(std::string_view value);
    JsonWriter &Number(uint64_t value);
    JsonWriter &Number(int64_t value);
    JsonWriter &Number(double value);
    JsonWriter &Bool(bool value);
    JsonWriter &Null();

    const std::string &Text() const { return m_text; }

private:
    void BeforeValue();

    std::string m_text;
    // Becomes true once its container holds a value, so that the next value is preceded by a
    // comma.
    std::vector<bool> m_hasItems;  // per open container
    bool m_afterKey = false;
};

}  // namespace zeko::cli
