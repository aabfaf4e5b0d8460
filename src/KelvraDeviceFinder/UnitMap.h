#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace finder {

// The units a search found: board number -> address (a serial port's name or an IPv4
// address), in the order their board numbers were first found. Entering a board number
// again replaces its address and keeps its place, so a unit found on USB and then on the
// network is listed once, where USB found it, with its network address.
class UnitMap {
public:
    using Entry = QPair<int, QString>;

    void insert(int board_number, const QString& address);

    std::optional<QString> value(int board_number) const;
    QList<int> keys() const;
    const QList<Entry>& entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }

    QList<Entry>::const_iterator begin() const { return m_entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return m_entries.cend(); }

    bool operator==(const UnitMap& other) const = default;

private:
    QList<Entry> m_entries;
};

}  // namespace finder
