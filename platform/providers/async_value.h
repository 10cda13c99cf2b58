#pragma once

// The value of an asynchronous provider: loading, data or error. The last data is kept while
// reloading and after an error, so a screen can keep showing it under a spinner or a message.

#include <QString>

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brivane {

namespace detail {
// std::equality_comparable holds for every std::vector and std::optional, whether or not their
// elements compare, and comparing them then fails to compile; this looks inside.
template <class T>
struct ComparesValues : std::bool_constant<std::equality_comparable<T>> {
};
template <class T, class A>
struct ComparesValues<std::vector<T, A>> : ComparesValues<T> {
};
template <class T>
struct ComparesValues<std::optional<T>> : ComparesValues<T> {
};
} // namespace detail

// Values that == can compare: providers skip telling a change whose new value equals the old.
template <class T>
concept ComparableValue = detail::ComparesValues<T>::value;

// The text of an exception: what() for std::exception, else "unknown error".
inline QString exceptionMessage(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

template <class T>
class AsyncValue {
public:
    // Loading, with no data yet.
    AsyncValue() = default;

    static AsyncValue loading() { return {}; }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.value_ = std::move(value);
        v.loading_ = false;
        return v;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue v;
        v.error_ = std::move(error);
        v.loading_ = false;
        return v;
    }

    // Loading again, keeping the data (not the error) of this value.
    AsyncValue reloading() const
    {
        AsyncValue v;
        v.value_ = value_;
        return v;
    }
    // Failed, keeping the data of this value.
    AsyncValue failed(std::exception_ptr error) const
    {
        AsyncValue v = AsyncValue::error(std::move(error));
        v.value_ = value_;
        return v;
    }

    bool isLoading() const { return loading_; }
    bool hasValue() const { return value_.has_value(); }
    bool hasError() const { return bool(error_); }

    // The data (also the previous data while reloading or after an error). Without data it
    // rethrows the error, or throws std::logic_error while loading.
    const T& value() const
    {
        if (value_)
            return *value_;
        if (error_)
            std::rethrow_exception(error_);
        throw std::logic_error("AsyncValue has no value yet");
    }
    std::optional<T> valueOrNull() const { return value_; }
    T valueOr(T fallback) const { return value_ ? *value_ : std::move(fallback); }

    std::exception_ptr error() const { return error_; }
    QString errorMessage() const { return exceptionMessage(error_); }

    // Error first, then data (also while reloading), then loading:
    // data(const T&), error(std::exception_ptr), loading().
    template <class OnData, class OnError, class OnLoading>
    auto when(OnData&& data, OnError&& error, OnLoading&& loading) const
    {
        if (error_)
            return error(error_);
        if (value_)
            return data(*value_);
        return loading();
    }

    friend bool operator==(const AsyncValue& a, const AsyncValue& b) requires ComparableValue<T>
    {
        return a.loading_ == b.loading_ && a.error_ == b.error_ && a.value_ == b.value_;
    }

private:
    std::optional<T> value_;
    std::exception_ptr error_;
    bool loading_ = true;
};

} // namespace brivane
