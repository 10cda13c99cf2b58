#pragma once

// One name table per enumeration: member <-> the name stored in SQL and row JSON. A stored name
// that is no member either maps to the table's fallback member or, without one, to none.
//
//   inline constexpr EnumNames<InkTool, 6> inkToolNames{{{{InkTool::pen, "pen"}, ...}}, InkTool::pen};
//   enumName(inkToolNames, InkTool::lasso);          // "lasso"
//   enumFromName(inkToolNames, u"brush");            // InkTool::pen (the fallback)

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

namespace brivane {

template <class E, size_t N>
struct EnumNames {
    std::array<std::pair<E, const char*>, N> entries; // in declaration order
    std::optional<E> fallback = std::nullopt;         // what a name that is no member reads as
};

template <class E, size_t N>
QString enumName(const EnumNames<E, N>& names, E value)
{
    for (const auto& [member, name] : names.entries) {
        if (member == value)
            return QLatin1String(name);
    }
    return {};
}

// The member of that name, or none.
template <class E, size_t N>
std::optional<E> enumMember(const EnumNames<E, N>& names, QStringView name)
{
    for (const auto& [member, text] : names.entries) {
        if (name == QLatin1String(text))
            return member;
    }
    return std::nullopt;
}

// The member of that name, else the fallback (for tables that have one).
template <class E, size_t N>
E enumFromName(const EnumNames<E, N>& names, QStringView name)
{
    return enumMember(names, name).value_or(*names.fallback);
}

} // namespace brivane
