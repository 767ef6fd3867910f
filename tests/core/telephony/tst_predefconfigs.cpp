/*
 * Checks the named caller locations kept in the settings. Saving or removing one changes its
 * section in the store at once, while the list of names is held in memory until the object is told
 * to store it. The tests therefore close one object with cancel() or accept(), or call
 * saveNameList(), before they look for the list. Each test starts from a store without a file.
 */
#include "app/SettingsStore.h"
#include "telephony/PredefConfigs.h"

#include <QtTest>
#include "TestMain.h"

namespace {

// The three prefixes default to empty, so a call names only as many as its test needs.
CallerLocation location(const char* zone, qint32 country, const char* local = "",
                        const char* longDistance = "", const char* international = "")
{
    CallerLocation l;
    l.zone = QString::fromUtf8(zone);
    l.countryId = country;
    l.prefixLocal = QString::fromUtf8(local);
    l.prefixLongDistance = QString::fromUtf8(longDistance);
    l.prefixInternational = QString::fromUtf8(international);
    return l;
}

const QString kSection = QStringLiteral("PredefConfigs");

} // namespace

class TestPredefConfigs : public QObject
{
    Q_OBJECT

private:
    // Declared before the store, so the directory outlives it when the test object is destroyed.
    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_store;

private slots:
    // Qt Test calls this before each test. The old store is destroyed before the file is removed,
    // so nothing it holds can end up in the new one.
    void init()
    {
        m_store.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("s.ini")));
        m_store = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("s.ini")));
    }

    void saveChooseAndNameList()
    {
        {
            PredefConfigs configs(*m_store);
            QVERIFY(configs.names().isEmpty());
            QCOMPARE(configs.save(QStringLiteral("Maison"), location("01", 250, "", "", "0,")), 0);
            QCOMPARE(configs.save(QStringLiteral("bureau"), location("04", 250, "0")), 0);
            // The names are sorted without regard to case: by character code the capital M would
            // come before the b.
            QCOMPARE(configs.names(), (QStringList{QStringLiteral("bureau"), QStringLiteral("Maison")}));
            QVERIFY(configs.isModified());
            // Saved values are in the store at once.
            QCOMPARE(CallerLocation::read(*m_store, PredefConfigs::sectionFor(QStringLiteral("Maison"))),
                     location("01", 250, "", "", "0,"));
            // The default of -1 shows that the count is missing from the store, which a default of
            // 0 could not tell from an empty list.
            QCOMPARE(m_store->readInt(kSection, QStringLiteral("NbrConfigs"), -1), -1);
            // Cancelling still stores the list of names. The values are in the store already and
            // would otherwise have no name pointing to them.
            configs.cancel();
        }
        QCOMPARE(m_store->readInt(kSection, QStringLiteral("NbrConfigs"), -1), 2);
        QCOMPARE(m_store->readString(kSection, QStringLiteral("Config0")), QStringLiteral("bureau"));
        QCOMPARE(m_store->readString(kSection, QStringLiteral("Config1")), QStringLiteral("Maison"));

        // A second object has to read the list back from the store, so this checks what was stored
        // and not what the first one remembers.
        PredefConfigs again(*m_store);
        QCOMPARE(again.names().size(), 2);
        QCOMPARE(again.values(QStringLiteral("BUREAU")), location("04", 250, "0"));
        QVERIFY(!again.isModified());
    }

    void caseOnlyDifferenceOverwrites()
    {
        PredefConfigs configs(*m_store);
        QCOMPARE(configs.save(QStringLiteral("Bureau"), location("01", 250)), 0);
        configs.saveNameList();
        QVERIFY(!configs.isModified());
        QCOMPARE(configs.save(QStringLiteral("BUREAU"), location("02", 276)), 0);
        // The first spelling stays in the list and only the values are replaced. The list has not
        // changed, so it does not count as modified.
        QCOMPARE(configs.names(), QStringList{QStringLiteral("Bureau")});
        QVERIFY(!configs.isModified());
        QCOMPARE(configs.values(QStringLiteral("bureau")), location("02", 276));
        QCOMPARE(m_store->subSections(kSection).size(), 1);
    }

    void refusals()
    {
        PredefConfigs configs(*m_store);
        QCOMPARE(configs.save(QString(), location("01", 0)), 1110);
        for (int i = 0; i < PredefConfigs::MaxConfigs; ++i)
            QCOMPARE(configs.save(QStringLiteral("c%1").arg(i), location("01", i)), 0);
        // The list is full at 50 names. The limit applies to new names only, as the next save
        // shows.
        QCOMPARE(configs.save(QStringLiteral("one more"), location("01", 0)), 1109);
        QCOMPARE(configs.names().size(), 50);
        // An existing name is still saved.
        QCOMPARE(configs.save(QStringLiteral("C7"), location("99", 7)), 0);
        QCOMPARE(configs.values(QStringLiteral("c7")), location("99", 7));
        QCOMPARE(configs.remove(QString()), 1111);
        QCOMPARE(configs.remove(QStringLiteral("absent")), 1111);
    }

    void deleteThenCancel()
    {
        {
            PredefConfigs configs(*m_store);
            configs.save(QStringLiteral("a"), location("1", 1));
            configs.save(QStringLiteral("b"), location("2", 2));
            configs.save(QStringLiteral("c"), location("3", 3));
            configs.cancel();
        }
        {
            PredefConfigs configs(*m_store);
            QCOMPARE(configs.remove(QStringLiteral("B")), 0);
            // The section goes at once, before the list of names is stored.
            QVERIFY(!m_store->hasSection(PredefConfigs::sectionFor(QStringLiteral("b"))));
            configs.cancel();
        }
        QCOMPARE(m_store->readInt(kSection, QStringLiteral("NbrConfigs"), -1), 2);
        QCOMPARE(m_store->readString(kSection, QStringLiteral("Config1")), QStringLiteral("c"));
        // The list shrank from three names to two, so c moved up to Config1 and the old last entry
        // must be removed as well.
        QVERIFY(!m_store->contains(kSection, QStringLiteral("Config2")));
        QCOMPARE(PredefConfigs(*m_store).names(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    }

    void chooseThenCancelKeepsCurrentLocation()
    {
        const CallerLocation current = location("01", 250, "0");
        current.makeCurrent(*m_store);
        PredefConfigs configs(*m_store);
        // The saved location differs from the current one in zone, country and prefixes, so any
        // change to the current one would show below.
        configs.save(QStringLiteral("Voyage"), location("", 276, "", "", "00"));
        const CallerLocation chosen = configs.values(QStringLiteral("Voyage"));
        QCOMPARE(chosen.countryId, 276);
        configs.cancel();
        QCOMPARE(CallerLocation::current(*m_store), current);
    }

    void okMakesCurrent()
    {
        PredefConfigs configs(*m_store);
        const CallerLocation noCountry = location("05", 0, "9,");
        configs.save(QStringLiteral("Sans pays"), noCountry);
        // The values and the name are passed separately: the first become the current location,
        // the second is remembered as the chosen configuration.
        configs.accept(configs.values(QStringLiteral("sans pays")), QStringLiteral("Sans pays"));
        QCOMPARE(CallerLocation::current(*m_store), noCountry);
        // No country is written as an explicit 0; a missing entry would give -1.
        QCOMPARE(m_store->readInt(QStringLiteral("Settings"), QStringLiteral("ParamsTelPays"), -1), 0);
        QCOMPARE(m_store->setting(QStringLiteral("ParamsTelPredefConfig"), QString()),
                 QStringLiteral("Sans pays"));
        QCOMPARE(m_store->readInt(kSection, QStringLiteral("NbrConfigs"), -1), 1);
    }

    void slashesStayInOneSection()
    {
        PredefConfigs configs(*m_store);
        configs.save(QStringLiteral("a"), location("1", 1));
        configs.save(QStringLiteral("a/b"), location("2", 2));
        configs.save(QStringLiteral("a\\c"), location("3", 3));
        // If a slash or backslash opened a nested section, removing a would take the other two
        // with it.
        QCOMPARE(configs.remove(QStringLiteral("a")), 0);
        QCOMPARE(configs.values(QStringLiteral("a/b")), location("2", 2));
        QCOMPARE(configs.values(QStringLiteral("a\\c")), location("3", 3));
    }

    void damagedCount()
    {
        // The count promises far more names than the one present. Only entries that exist may
        // become names, so the list must not be filled up to the count.
        m_store->writeInt(kSection, QStringLiteral("NbrConfigs"), 2000000000);
        m_store->writeString(kSection, QStringLiteral("Config0"), QStringLiteral("x"));
        PredefConfigs configs(*m_store);
        QCOMPARE(configs.names(), QStringList{QStringLiteral("x")});
    }
};

ZORVIK_TEST_GUILESS_MAIN(TestPredefConfigs)
#include "tst_predefconfigs.moc"
