#include "quendra_sim/wire_value.h"

#include <QString>
#include <QStringList>
#include <type_traits>

namespace sim {
namespace {

QStringList toWireList(const TextList& list)
{
    QStringList out;
    for (const auto& text : list)
        out << QString::fromStdString(text);
    return out;
}

}  // namespace

QVariant toWire(const Value& value)
{
    return std::visit(
        [](const auto& v) -> QVariant {
            using T = std::decay_t<decltype(v)>;
            // The fixed-size aliases may be long on some platforms, which the
            // bus has no type for; name the Qt types outright.
            if constexpr (std::is_same_v<T, std::int64_t>)
                return QVariant::fromValue(static_cast<qlonglong>(v));
            else if constexpr (std::is_same_v<T, std::uint64_t>)
                return QVariant::fromValue(static_cast<qulonglong>(v));
            else if constexpr (std::is_same_v<T, std::string>)
                return QString::fromStdString(v);
            else if constexpr (std::is_same_v<T, TextList>)
                return toWireList(v);
            else
                return QVariant::fromValue(v);
        },
        value);
}

}  // namespace sim
