#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace models {

// Which of the program's windows uses which unit. Two sessions of one program talking to
// the same unit would interleave their commands, so a window claims a unit's address
// before it opens it and lets it go once its session no longer uses it; the other windows'
// tool bars show the unit as in use meanwhile.
//
// An owner is any object that stands for one user (a window); it is only compared, never
// used. Addresses are compared as written: the finder lists each unit under one address.
// GUI thread only.
class UnitClaims : public QObject {
    Q_OBJECT

public:
    explicit UnitClaims(QObject* parent = nullptr);

    // True when the address is now the owner's: it was free, or the owner's already.
    // False, and nothing changes, when another owner holds it.
    bool claim(const QString& address, const QObject* owner);
    // Lets the address go if the owner holds it; another owner's claim stays.
    void release(const QString& address, const QObject* owner);
    // Lets every address of the owner go (a window that goes).
    void releaseAll(const QObject* owner);
    // Who holds the address; nullptr when nobody does.
    const QObject* holder(const QString& address) const;
    // Whether the address is held by an owner other than `owner`.
    bool heldByOther(const QString& address, const QObject* owner) const;

signals:
    // The address was claimed or let go.
    void claims_changed(const QString& address);

private:
    QHash<QString, const QObject*> m_holders;
};

}  // namespace models
