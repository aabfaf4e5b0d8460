/*
 * Keeps a hash from each unit address to the owner object that holds it. claim adds an entry only
 * when the address is free, and release removes it only for its own holder. claims_changed is
 * emitted only when the hash actually changes.
 */
#include "models/UnitClaims.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUnitClaims, "models.UnitClaims")

namespace models {

UnitClaims::UnitClaims(QObject* parent) : QObject(parent) {}

bool UnitClaims::claim(const QString& address, const QObject* owner)
{
    const QObject* current = holder(address);
    // A repeated claim by the holder succeeds without emitting.
    if (current == owner) {
        return true;
    }
    if (current != nullptr) {
        qCInfo(lcUnitClaims).noquote() << address << "is in use by another window";
        return false;
    }
    m_holders.insert(address, owner);
    emit claims_changed(address);
    return true;
}

void UnitClaims::release(const QString& address, const QObject* owner)
{
    const auto found = m_holders.constFind(address);
    if (found == m_holders.constEnd() || found.value() != owner) {
        return;
    }
    m_holders.erase(found);
    emit claims_changed(address);
}

void UnitClaims::releaseAll(const QObject* owner)
{
    // The owner's addresses are copied first because release erases entries from the hash during
    // the loop.
    const QStringList addresses = m_holders.keys(owner);
    for (const QString& address : addresses) {
        release(address, owner);
    }
}

const QObject* UnitClaims::holder(const QString& address) const
{
    // An address nobody holds gives nullptr.
    return m_holders.value(address, nullptr);
}

bool UnitClaims::heldByOther(const QString& address, const QObject* owner) const
{
    const QObject* current = holder(address);
    return current != nullptr && current != owner;
}

}  // namespace models
