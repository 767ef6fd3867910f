/*
 * Checks the search for duplicate contacts from its smallest part up: name equality, phone keys,
 * the comparison of two contacts, then the pair search and grouping over a list. The larger checks
 * are tables, where a slot ending in _data fills rows that the slot of the same name fetches. The
 * phone key and the finder are built inside the tests from the shared country table and a home
 * country, so no test leaves state behind for another. A wrong key in the early tables usually
 * explains failures in the later ones.
 */
#include "duplicates_helper.h"

#include "app/StringTable.h"
#include "duplicates/DuplicateFinder.h"
#include "duplicates/NameKey.h"
#include "duplicates/PhoneKey.h"

#include <QTest>
#include "TestMain.h"

using namespace DupTest;
using Kind = DuplicateReason::Kind;

// Lets Kind travel through QVariant, which carries test data from a _data slot to its test; the
// reasons column holds a QList of it. The macro must stand at global scope and before the type is
// first used in a table.
Q_DECLARE_METATYPE(DuplicateReason::Kind)

class TestDuplicateFinder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot before the others and skips them if it fails. An unreadable country
    // table would otherwise show up as many wrong phone keys instead of one clear message.
    void initTestCase()
    {
        QVERIFY2(countries().FindCountry(France) >= 0, "the shipped country file could not be read");
    }

    void names_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("case") << QStringLiteral("Dupont") << QStringLiteral("DUPONT") << true;
        QTest::newRow("accents") << QStringLiteral("Lefèvre Hélène") << QStringLiteral("LEFEVRE helene") << true;
        QTest::newRow("cedilla") << QStringLiteral("François") << QStringLiteral("Francois") << true;
        // An umlaut matches in two ways: with its mark dropped, ü as u, or spelled out, ü as ue.
        QTest::newRow("umlaut dropped") << QStringLiteral("Müller") << QStringLiteral("Muller") << true;
        QTest::newRow("umlaut spelled") << QStringLiteral("Müller") << QStringLiteral("Mueller") << true;
        // Here a plain u is followed by the combining mark U+0308 instead of being the single
        // character ü. It must still match the spelled form, so the mark cannot simply be stripped
        // before umlauts are handled.
        QTest::newRow("umlaut decomposed") << QStringLiteral("Mu\u0308ller") << QStringLiteral("MUELLER") << true;
        QTest::newRow("o umlaut") << QStringLiteral("Schröder") << QStringLiteral("Schroeder") << true;
        QTest::newRow("a umlaut") << QStringLiteral("Bär") << QStringLiteral("Baer") << true;
        QTest::newRow("sharp s") << QStringLiteral("Strauß") << QStringLiteral("Strauss") << true;
        QTest::newRow("capital sharp s") << QStringLiteral("STRAUẞ") << QStringLiteral("strauss") << true;
        QTest::newRow("oe ligature") << QStringLiteral("Cœur") << QStringLiteral("Coeur") << true;
        QTest::newRow("ae ligature") << QStringLiteral("Lætitia") << QStringLiteral("LAETITIA") << true;
        QTest::newRow("hyphen") << QStringLiteral("Jean-Pierre") << QStringLiteral("Jean Pierre") << true;
        QTest::newRow("apostrophe") << QStringLiteral("D'Artagnan") << QStringLiteral("Dartagnan") << true;
        QTest::newRow("different letter") << QStringLiteral("Dupont") << QStringLiteral("Dupond") << false;
        // Müller equals both of these, yet they do not equal each other, so name equality is not
        // transitive. One normalized string per name could not express this, and chaining equal
        // names would wrongly join Mueller and Muller.
        QTest::newRow("spelled forms differ") << QStringLiteral("Mueller") << QStringLiteral("Muller") << false;
        QTest::newRow("extra letter") << QStringLiteral("Martin") << QStringLiteral("Martins") << false;
    }

    void names()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, equal);
        const NameKey keys;
        // Checked both ways, because the umlaut or ligature may be on either side and the answer
        // must not depend on which.
        QCOMPARE(keys.equal(a, b), equal);
        QCOMPARE(keys.equal(b, a), equal);
    }

    // Expected keys are in international form, digits only after the plus sign. With France as
    // home country, 06 12 34 56 78 loses its leading 0 and gets +33 even when no country is set.
    void phoneForms_data()
    {
        QTest::addColumn<CTelephone>("phone");
        QTest::addColumn<QString>("key");
        const QString fr = QStringLiteral("+33612345678");
        QTest::newRow("national, home country") << phone(QStringLiteral("06 12 34 56 78")) << fr;
        QTest::newRow("national, country set") << phone(QStringLiteral("06.12.34.56.78"), France) << fr;
        // The zone goes in front of the number before the trunk 0 is removed: 06 and 12345678 make
        // 0612345678, then +33612345678.
        QTest::newRow("zone apart") << phone(QStringLiteral("12 34 56 78"), France, QStringLiteral("06")) << fr;
        QTest::newRow("plus form") << phone(QStringLiteral("+33 6 12 34 56 78")) << fr;
        // A number that already states its country must not get the code of the country field as
        // well, which would give +3333612345678.
        QTest::newRow("plus form, country set") << phone(QStringLiteral("+33 6 12 34 56 78"), France) << fr;
        QTest::newRow("exit prefix") << phone(QStringLiteral("0033 6 12 34 56 78")) << fr;
        // The 0 in brackets is for national dialling only; kept, it would give +330612345678 and
        // miss the other forms.
        QTest::newRow("trunk in brackets") << phone(QStringLiteral("+33 (0)6 12 34 56 78")) << fr;
        QTest::newRow("germany") << phone(QStringLiteral("030 1234567"), Germany) << QStringLiteral("+49301234567");
        QTest::newRow("germany zone") << phone(QStringLiteral("1234567"), Germany, QStringLiteral("030"))
                                      << QStringLiteral("+49301234567");
        QTest::newRow("united states") << phone(QStringLiteral("555-0100"), UnitedStates, QStringLiteral("212"))
                                       << QStringLiteral("+12125550100");
        QTest::newRow("united kingdom") << phone(QStringLiteral("020 7946 0000"), UnitedKingdom)
                                        << QStringLiteral("+442079460000");
        // Dropping the leading 0 depends on the country. Italian numbers keep it in international
        // form, so 0612345678 becomes +390612345678.
        QTest::newRow("italy keeps its zero") << phone(QStringLiteral("06 1234 5678"), Italy)
                                              << QStringLiteral("+390612345678");
        QTest::newRow("belgium") << phone(QStringLiteral("02 123 45 67"), Belgium) << QStringLiteral("+3221234567");
        // Under AsEntered the number field is complete by itself. With zone 99 put in front, the
        // digits would be 990612345678 and the key would no longer match.
        CTelephone asEntered = phone(QStringLiteral("0612345678"), France, QStringLiteral("99"));
        asEntered.numberingRule = CTelephone::AsEntered;
        QTest::newRow("number alone ignores the zone") << asEntered << fr;
        // No calling code or trunk rule is known for this country id. The id itself goes into the
        // key and the digits stay as typed, leading 0 included.
        QTest::newRow("unknown country") << phone(QStringLiteral("0123"), 9876) << QStringLiteral("#9876:0123");
        // A command is not a phone number even when its text holds digits, so its key is empty.
        QTest::newRow("command line") << phone(QStringLiteral("12345678"), 0, QStringLiteral("icq 1234"),
                                               CTelephone::Command)
                                      << QString();
        QTest::newRow("no digits") << phone(QStringLiteral("voir secrétariat")) << QString();
    }

    void phoneForms()
    {
        QFETCH(CTelephone, phone);
        QFETCH(QString, key);
        const PhoneKey keys(countries(), France);
        QCOMPARE(keys.international(phone), key);
    }

    // Country id 0 stands for no home country. A national number then cannot be made international
    // and is marked with ~, its 0 kept, while one typed with +33 does not need the home country.
    void phoneWithoutHomeCountry()
    {
        const PhoneKey keys(countries(), 0);
        QCOMPARE(keys.international(phone(QStringLiteral("06 12 34 56 78"))), QStringLiteral("~0612345678"));
        QCOMPARE(keys.international(phone(QStringLiteral("+33 6 12 34 56 78"))), QStringLiteral("+33612345678"));
        // The tail is the last eight digits, without the marker. +33612345678 ends in the same
        // eight, so two keys can differ while their tails agree.
        QCOMPARE(PhoneKey::tail(QStringLiteral("~0612345678")), QStringLiteral("12345678"));
    }

    // The table of pairs that must and must not be proposed, with the reasons that must be given.
    void pairs_data()
    {
        // proposed says whether the pair search must report the two contacts, and reasons lists
        // what the comparison finds in common. They are separate because a pair can share
        // something and still not be proposed. The order of the reasons counts, since the lists
        // are compared element by element.
        QTest::addColumn<CAbonne>("a");
        QTest::addColumn<CAbonne>("b");
        QTest::addColumn<bool>("proposed");
        QTest::addColumn<QList<Kind>>("reasons");

        const CTelephone mobile = phone(QStringLiteral("06 12 34 56 78"));
        const CTelephone mobileIntl = phone(QStringLiteral("+33 6 12 34 56 78"));
        const CTelephone other = phone(QStringLiteral("01 98 76 54 32"));

        QTest::newRow("case and phone forms")
            << person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {mobile})
            << person(QStringLiteral("DUPONT"), QStringLiteral("jean"), {mobileIntl}) << true
            << QList<Kind>{Kind::SameName, Kind::SamePhone};
        QTest::newRow("accents and e-mail case")
            << person(QStringLiteral("Lefèvre"), QStringLiteral("Hélène"), {}, {email(QStringLiteral("h.lefevre@exemple.fr"))})
            << person(QStringLiteral("LEFEVRE"), QStringLiteral("Helene"), {}, {email(QStringLiteral(" H.Lefevre@Exemple.FR "))})
            << true << QList<Kind>{Kind::SameName, Kind::SameEmail};
        // The address comparison folds letters as the name comparison does: case is ignored and
        // the ß of the street matches SS.
        QTest::newRow("umlaut spelled, same address")
            << person(QStringLiteral("Müller"), QStringLiteral("Jürgen"), {},
                      {postal(QStringLiteral("Hauptstraße 5\r\n10115 Berlin"), Germany)})
            << person(QStringLiteral("Mueller"), QStringLiteral("Juergen"), {},
                      {postal(QStringLiteral("HAUPTSTRASSE 5\r\n10115 BERLIN"), Germany)})
            << true << QList<Kind>{Kind::SameName, Kind::SameAddress};
        QTest::newRow("sharp s, same address")
            << person(QStringLiteral("Strauß"), QStringLiteral("Anna"), {}, {postal(QStringLiteral("1 rue Haute, Lyon"))})
            << person(QStringLiteral("Strauss"), QStringLiteral("Anna"), {}, {postal(QStringLiteral("1, rue haute - LYON"))})
            << true << QList<Kind>{Kind::SameName, Kind::SameAddress};
        // The same digits under two countries give +49612345678 and +33612345678. The keys differ
        // but both end in 12345678, so the reason is SimilarPhone, which is enough here because
        // the names match too.
        QTest::newRow("ligatures, last digits only")
            << person(QStringLiteral("Cœur"), QStringLiteral("Lætitia"), {phone(QStringLiteral("06 12 34 56 78"), Germany)})
            << person(QStringLiteral("Coeur"), QStringLiteral("Laetitia"), {mobileIntl}) << true
            << QList<Kind>{Kind::SameName, Kind::SimilarPhone};
        QTest::newRow("hyphenated first name")
            << person(QStringLiteral("Martin"), QStringLiteral("Jean-Pierre"), {mobile})
            << person(QStringLiteral("Martin"), QStringLiteral("Jean Pierre"), {mobile}) << true
            << QList<Kind>{Kind::SameName, Kind::SamePhone};
        // Zone and number join to 0123456789, the same as the number typed in one piece. An equal
        // international number is enough by itself, whatever the names.
        QTest::newRow("zone apart, other names")
            << person(QStringLiteral("Cabinet Martin"), {}, {phone(QStringLiteral("23 45 67 89"), France, QStringLiteral("01"))})
            << person(QStringLiteral("Martin"), QStringLiteral("Paul"), {phone(QStringLiteral("0123456789"))}) << true
            << QList<Kind>{Kind::SamePhone};
        QTest::newRow("germany, exit prefix and trunk in brackets")
            << person(QStringLiteral("Schmidt"), QStringLiteral("Karl"), {phone(QStringLiteral("0049 30 1234567"))})
            << person(QStringLiteral("Schmitt"), QStringLiteral("Carl"), {phone(QStringLiteral("+49 (0)30 1234567"))})
            << true << QList<Kind>{Kind::SamePhone};
        QTest::newRow("united states, zone apart")
            << person(QStringLiteral("Smith"), QStringLiteral("John"), {phone(QStringLiteral("555 0100"), UnitedStates, QStringLiteral("212"))})
            << person(QStringLiteral("Smith"), QStringLiteral("J."), {phone(QStringLiteral("+1 212-555-0100"))}) << true
            << QList<Kind>{Kind::SamePhone};
        QTest::newRow("united kingdom")
            << person(QStringLiteral("Brown"), {}, {phone(QStringLiteral("020 7946 0000"), UnitedKingdom)})
            << person(QStringLiteral("Browne"), {}, {phone(QStringLiteral("+44 (0)20 7946 0000"))}) << true
            << QList<Kind>{Kind::SamePhone};
        // An empty first name does not match Mario, and the family name alone is not SameName, so
        // only the phone is listed.
        QTest::newRow("italy")
            << person(QStringLiteral("Rossi"), {}, {phone(QStringLiteral("06 1234 5678"), Italy)})
            << person(QStringLiteral("Rossi"), QStringLiteral("Mario"), {phone(QStringLiteral("+39 06 1234 5678"))}) << true
            << QList<Kind>{Kind::SamePhone};
        // The mailto: prefix and the case are ignored in the e-mail. Family and first name swapped
        // between the fields do not count as the same name.
        QTest::newRow("same e-mail, other names")
            << person(QStringLiteral("Dupont"), QStringLiteral("J."), {}, {email(QStringLiteral("jean.dupont@exemple.fr"))})
            << person(QStringLiteral("Jean"), QStringLiteral("Dupont"), {}, {email(QStringLiteral("mailto:Jean.Dupont@EXEMPLE.fr"))})
            << true << QList<Kind>{Kind::SameEmail};

        // From here on the pairs must not be proposed. A shared name is listed as a reason but
        // needs a second one beside it.
        QTest::newRow("namesakes with nothing in common")
            << person(QStringLiteral("Martin"), QStringLiteral("Paul"), {mobile}, {email(QStringLiteral("paul@a.fr"))})
            << person(QStringLiteral("MARTIN"), QStringLiteral("Paul"), {other}, {email(QStringLiteral("paul@b.fr"))})
            << false << QList<Kind>{Kind::SameName};
        QTest::newRow("namesakes with nothing at all")
            << person(QStringLiteral("Martin"), QStringLiteral("Paul")) << person(QStringLiteral("Martin"), QStringLiteral("Paul"))
            << false << QList<Kind>{Kind::SameName};
        // The keys are +33123456789 and +32123456789, which share the end 23456789. Without the
        // same name, equal last digits are not enough.
        QTest::newRow("other names, last digits only")
            << person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {phone(QStringLiteral("01 23 45 67 89"), France)})
            << person(QStringLiteral("Janssens"), QStringLiteral("Marc"), {phone(QStringLiteral("01 23 45 67 89"), Belgium)})
            << false << QList<Kind>{Kind::SimilarPhone};
        // Two members of one household: another first name rules out SameName, and an address
        // alone does not make a pair.
        QTest::newRow("other names, one address")
            << person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {}, {postal(QStringLiteral("1 rue Haute, Lyon"))})
            << person(QStringLiteral("Dupont"), QStringLiteral("Marie"), {}, {postal(QStringLiteral("1 rue Haute, Lyon"))})
            << false << QList<Kind>{Kind::SameAddress};
        // Unrelated people can both store 15. A number this short gives neither SamePhone nor
        // SimilarPhone, so only the name is left.
        QTest::newRow("namesakes, emergency number")
            << person(QStringLiteral("Martin"), QStringLiteral("Paul"), {phone(QStringLiteral("15"))})
            << person(QStringLiteral("Martin"), QStringLiteral("Paul"), {phone(QStringLiteral("15"))}) << false
            << QList<Kind>{Kind::SameName};
        QTest::newRow("one letter apart")
            << person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {}, {postal(QStringLiteral("1 rue Haute"))})
            << person(QStringLiteral("Dupond"), QStringLiteral("Jean"), {}, {postal(QStringLiteral("1 rue Haute"))})
            << false << QList<Kind>{Kind::SameAddress};
        // The address text is identical, but the country takes part in the comparison, so
        // SameAddress is missing and the name stands alone.
        QTest::newRow("same address in two countries")
            << person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {}, {postal(QStringLiteral("1 rue Haute"), France)})
            << person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {}, {postal(QStringLiteral("1 rue Haute"), Belgium)})
            << false << QList<Kind>{Kind::SameName};
    }

    void pairs()
    {
        QFETCH(CAbonne, a);
        QFETCH(CAbonne, b);
        QFETCH(bool, proposed);
        QFETCH(QList<Kind>, reasons);
        const DuplicateFinder finder(countries(), France);

        QList<Kind> kinds;
        for (const DuplicateReason& r : finder.compare(a, b))
            kinds.append(r.kind);
        QCOMPARE(kinds, reasons);

        // The blocks find exactly the pairs the comparison proposes, in either order.
        const QList<DuplicatePair> found = finder.findPairs({a, b});
        QCOMPARE(found.size(), proposed ? 1 : 0);
        if (proposed) {
            // Both positions refer to the list passed in, the lower one first.
            QCOMPARE(found.first().first, 0);
            QCOMPARE(found.first().second, 1);
        }
        QCOMPARE(finder.findPairs({b, a}).size(), proposed ? 1 : 0);
    }

    void reasonTexts()
    {
        const DuplicateFinder finder(countries(), France);
        const QList<DuplicatePair> pairs = finder.findPairs(
            {person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {phone(QStringLiteral("06 12 34 56 78"))},
                    {email(QStringLiteral("jean@exemple.fr"))}),
             person(QStringLiteral("DUPONT"), QStringLiteral("Jean"), {phone(QStringLiteral("+33 6 12 34 56 78"))},
                    {email(QStringLiteral("JEAN@exemple.fr"))})});
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.first().reasonText(),
                 QStringLiteral("Même nom et prénom; Même téléphone : 06 12 34 56 78; Même e-mail : jean@exemple.fr"));
    }

    // Groups follow chains of pairs: 1 pairs with 2 and 2 with 3, so all three form one group.
    // Aubert at index 0 is in no pair and therefore in no group.
    void threeCopiesMakeOneGroup()
    {
        const DuplicateFinder finder(countries(), France);
        QList<CAbonne> contacts{
            person(QStringLiteral("Aubert"), QStringLiteral("Luc"), {phone(QStringLiteral("04 78 00 00 01"))}),
            person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {phone(QStringLiteral("06 12 34 56 78"))}),
            person(QStringLiteral("DUPONT"), QStringLiteral("Jean"), {phone(QStringLiteral("+33612345678"))},
                   {email(QStringLiteral("jd@exemple.fr"))}),
            person(QStringLiteral("Dupont"), QStringLiteral("Jean"), {}, {email(QStringLiteral("JD@exemple.fr"))}),
            person(QStringLiteral("Zola"), QStringLiteral("Emile"), {phone(QStringLiteral("04 78 00 00 02"))}),
            person(QStringLiteral("Zola"), QStringLiteral("Émile"), {phone(QStringLiteral("04 78 00 00 02"))}),
        };
        // Contact 2 now has a company besides its phone and e-mail, while 1 and 3 have just one of
        // these details each.
        contacts[2].company = QStringLiteral("ACME");
        const QList<DuplicatePair> pairs = finder.findPairs(contacts);
        const QList<DuplicateGroup> groups = DuplicateFinder::groups(pairs, contacts);
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0].contacts, (QList<int>{1, 2, 3}));
        QCOMPARE(groups[0].pairs.size(), 2); // 1-2 by phone, 2-3 by e-mail; 1 and 3 share only the name
        QCOMPARE(groups[0].suggestedKeep, 2); // it holds the most
        QCOMPARE(groups[1].contacts, (QList<int>{4, 5}));
        // Both Zola entries hold a name and one number, so neither is fuller and the lower index
        // is suggested.
        QCOMPARE(groups[1].suggestedKeep, 4);
    }

    // A switchboard shared by a whole office proves nothing by itself; namesakes on it still do.
    void sharedNumbers()
    {
        const DuplicateFinder finder(countries(), France);
        QList<CAbonne> contacts;
        const CTelephone board = phone(QStringLiteral("01 40 00 00 00"));
        // Goes four past the limit. The family names end in different letters, Employé A, Employé
        // B and so on, so that no two of these contacts are namesakes.
        for (int i = 0; i < DuplicateFinder::SharedDetailLimit + 4; ++i)
            contacts.append(person(QStringLiteral("Employé %1").arg(QChar(u'A' + i)), QStringLiteral("X"), {board}));
        QVERIFY(finder.findPairs(contacts).isEmpty());
        // Equals the contact at index 0 except for case. Name and number together still count
        // above the limit, so exactly one pair appears among all those sharing the number.
        contacts.append(person(QStringLiteral("EMPLOYÉ A"), QStringLiteral("x"), {board}));
        const QList<DuplicatePair> pairs = finder.findPairs(contacts);
        QCOMPARE(pairs.size(), 1);
        QCOMPARE(pairs.first().first, 0);
        QCOMPARE(pairs.first().second, int(contacts.size()) - 1);

        // Under the limit the number alone is enough.
        contacts = {person(QStringLiteral("Durand"), {}, {board}), person(QStringLiteral("Petit"), {}, {board})};
        QCOMPARE(finder.findPairs(contacts).size(), 1);
    }

    // A name made only of punctuation, like " - ", is treated as empty. Two empty names must not
    // count as SameName, or the shared address would turn two unnamed contacts into a pair.
    void emptyNamesDoNotMatch()
    {
        const DuplicateFinder finder(countries(), France);
        const CAbonne a = person(QString(), QString(), {}, {postal(QStringLiteral("1 rue Haute"))});
        const CAbonne b = person(QStringLiteral(" - "), QString(), {}, {postal(QStringLiteral("1 rue Haute"))});
        QVERIFY(finder.findPairs({a, b}).isEmpty());
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code would be missing at link time.
ZORVIK_TEST_GUILESS_MAIN(TestDuplicateFinder)
#include "tst_duplicatefinder.moc"
