#pragma once
// The values the standard codec carries between the host and its plug-ins. Standard C++ only:
// plug-in libraries compile this file too.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace embedding {

class EncodableValue;
using EncodableList = std::vector<EncodableValue>;
using EncodableMap = std::map<EncodableValue, EncodableValue>;
using ByteList = std::vector<uint8_t>;

// Null (std::monostate), bool, 32- and 64-bit integers, double, UTF-8 string, byte list, list, map.
// The integer width is kept: 3 as int32 and 3 as int64 are different values.
using EncodableVariant = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                                      ByteList, EncodableList, EncodableMap>;

// Holds the variant rather than deriving from it: the standard variant's own comparison operators
// do not work on a type that contains itself.
class EncodableValue {
public:
    EncodableValue() = default;
    template <typename T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, EncodableValue>) &&
                std::is_constructible_v<EncodableVariant, T>
    EncodableValue(T&& v) : _v(std::forward<T>(v)) {}

    std::size_t index() const { return _v.index(); }
    bool isNull() const { return _v.index() == 0; }
    template <typename T>
    bool is() const { return std::holds_alternative<T>(_v); }
    // Throws std::bad_variant_access when the value holds another type.
    template <typename T>
    const T& get() const { return std::get<T>(_v); }
    template <typename T>
    const T* getIf() const { return std::get_if<T>(&_v); }
    template <typename T>
    T* getIf() { return std::get_if<T>(&_v); }
    const EncodableVariant& variant() const { return _v; }

    friend bool operator==(const EncodableValue& a, const EncodableValue& b) {
        if (a.index() != b.index()) return false;
        switch (a.index()) {
        case 0: return true;
        case 1: return a.get<bool>() == b.get<bool>();
        case 2: return a.get<int32_t>() == b.get<int32_t>();
        case 3: return a.get<int64_t>() == b.get<int64_t>();
        case 4: return a.get<double>() == b.get<double>();
        case 5: return a.get<std::string>() == b.get<std::string>();
        case 6: return a.get<ByteList>() == b.get<ByteList>();
        case 7: return std::equal(a.get<EncodableList>().begin(), a.get<EncodableList>().end(),
                                  b.get<EncodableList>().begin(), b.get<EncodableList>().end());
        default: {
            const auto& x = a.get<EncodableMap>();
            const auto& y = b.get<EncodableMap>();
            return x.size() == y.size() &&
                   std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
                       return p.first == q.first && p.second == q.second;
                   });
        }
        }
    }
    friend bool operator!=(const EncodableValue& a, const EncodableValue& b) { return !(a == b); }

    // Orders by type first, then by value (map keys).
    friend bool operator<(const EncodableValue& a, const EncodableValue& b) {
        if (a.index() != b.index()) return a.index() < b.index();
        switch (a.index()) {
        case 0: return false;
        case 1: return a.get<bool>() < b.get<bool>();
        case 2: return a.get<int32_t>() < b.get<int32_t>();
        case 3: return a.get<int64_t>() < b.get<int64_t>();
        case 4: return a.get<double>() < b.get<double>();
        case 5: return a.get<std::string>() < b.get<std::string>();
        case 6: return a.get<ByteList>() < b.get<ByteList>();
        case 7: return std::lexicographical_compare(
                    a.get<EncodableList>().begin(), a.get<EncodableList>().end(),
                    b.get<EncodableList>().begin(), b.get<EncodableList>().end(),
                    [](const EncodableValue& p, const EncodableValue& q) { return p < q; });
        default: {
            const auto& x = a.get<EncodableMap>();
            const auto& y = b.get<EncodableMap>();
            return std::lexicographical_compare(
                x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
                    return p.first < q.first || (!(q.first < p.first) && p.second < q.second);
                });
        }
        }
    }

private:
    EncodableVariant _v;
};

}  // namespace embedding
