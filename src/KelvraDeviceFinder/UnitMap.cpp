/*
 * Keeps the entries in a list that is searched linearly, so insert and value take time
 * proportional to the number of units.
 */
#include "KelvraDeviceFinder/UnitMap.h"

#include <algorithm>

namespace finder {

void UnitMap::insert(int board_number, const QString& address)
{
    // Example: insert(7, A), insert(3, B), insert(7, C) leaves keys() as [7, 3] and value(7) as C.
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [board_number](const Entry& entry) { return entry.first == board_number; });
    if (found != m_entries.end()) {
        found->second = address;
    } else {
        m_entries.append({board_number, address});
    }
}

std::optional<QString> UnitMap::value(int board_number) const
{
    for (const Entry& entry : m_entries) {
        if (entry.first == board_number) {
            return entry.second;
        }
    }
    return std::nullopt;
}

QList<int> UnitMap::keys() const
{
    QList<int> numbers;
    numbers.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        numbers.append(entry.first);
    }
    return numbers;
}

}  // namespace finder
