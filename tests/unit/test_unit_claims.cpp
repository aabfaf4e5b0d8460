// Which window uses which unit: a unit is claimed by one owner at a time, and only its own
// owner lets it go.
#include "models/UnitClaims.h"

#include <QObject>
#include <QSignalSpy>
#include <QTest>

class TestUnitClaims : public QObject {
    Q_OBJECT

private slots:
    void aUnitIsClaimedByOneOwnerUntilItLetsGo()
    {
        models::UnitClaims claims;
        // The spy's first argument is the unit's address. Only a change of holder counts, so a
        // repeated claim, a refused claim and a release by a non-holder add nothing.
        QSignalSpy changed(&claims, &models::UnitClaims::claims_changed);
        const QObject first;
        const QObject second;
        const QString unit = QStringLiteral("127.0.0.7");

        QVERIFY(claims.claim(unit, &first));
        QVERIFY(claims.claim(unit, &first));  // its own already: no change
        // Refused while first holds it: the call returns false and the holder stays the same.
        QVERIFY(!claims.claim(unit, &second));
        QCOMPARE(claims.holder(unit), &first);
        // heldByOther is true only when someone other than the given owner holds the unit. A unit
        // nobody holds is held by no other.
        QVERIFY(claims.heldByOther(unit, &second));
        QVERIFY(!claims.heldByOther(unit, &first));
        // Another address, as written, is another unit.
        QVERIFY(claims.claim(QStringLiteral("/dev/ttyACM0"), &second));

        claims.release(unit, &second);  // not the holder: nothing happens
        QCOMPARE(claims.holder(unit), &first);
        claims.release(unit, &first);
        QCOMPARE(claims.holder(unit), nullptr);
        QVERIFY(!claims.heldByOther(unit, &second));
        QVERIFY(claims.claim(unit, &second));

        // The four changes are: first's claim, the serial device's claim, first's release, and
        // second's claim.
        QCOMPARE(changed.count(), 4);
        const QStringList said{changed[0][0].toString(), changed[1][0].toString(), changed[2][0].toString(),
                               changed[3][0].toString()};
        QCOMPARE(said, (QStringList{unit, "/dev/ttyACM0", unit, unit}));
    }

    void aWindowThatGoesLetsGoOfItsUnitsOnly()
    {
        models::UnitClaims claims;
        const QObject going;
        const QObject staying;
        QVERIFY(claims.claim(QStringLiteral("127.0.0.7"), &going));
        QVERIFY(claims.claim(QStringLiteral("COM3"), &going));
        QVERIFY(claims.claim(QStringLiteral("127.0.0.8"), &staying));
        // The spy starts after the claims, so it counts only what releaseAll emits.
        QSignalSpy changed(&claims, &models::UnitClaims::claims_changed);

        // The spy counts one change for each of the two units going held, and the unit held by
        // staying is left alone.
        claims.releaseAll(&going);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(claims.holder(QStringLiteral("127.0.0.7")), nullptr);
        QCOMPARE(claims.holder(QStringLiteral("COM3")), nullptr);
        QCOMPARE(claims.holder(QStringLiteral("127.0.0.8")), &staying);
    }
};

QTEST_GUILESS_MAIN(TestUnitClaims)
#include "test_unit_claims.moc"
