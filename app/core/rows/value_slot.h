#pragma once

// One field of a companion: absent (the write leaves the column alone) or present with a value.
// For a column that allows NULL, T is std::optional<X> and a present std::nullopt writes NULL.
//
//   FoldersCompanion edit{.name = QStringLiteral("Maths"), .parentId = std::nullopt};
//   edit.colorArgb.present(); // false: the stored colour stays

#include <optional>
#include <type_traits>
#include <utility>

namespace brivane {

template <class T>
class Value {
public:
    using value_type = T;

    // Absent.
    Value() = default;
    static Value absent() { return Value(); }

    // Present with `value` (anything T can be made from: a QString or std::nullopt for
    // std::optional<QString>).
    template <class U,
              std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Value>, int> = 0>
    Value(U&& value)
        : value_(std::in_place, std::forward<U>(value))
    {
    }

    bool present() const { return value_.has_value(); }
    // The value of a present slot (undefined for an absent one).
    const T& value() const { return *value_; }

    bool operator==(const Value& other) const = default;

private:
    std::optional<T> value_;
};

} // namespace brivane
