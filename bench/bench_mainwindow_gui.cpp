// Opens a contact file of 20000 contacts in the main window and prints how long the list takes
// to show, and how long a sort by name takes. It then starts itself as a program that opens a
// file in its window and ends once the window is shown, with an empty file and with the large
// one, and prints both times (start-up included, best of seven rounds) and their ratio. With --shots
// <folder> it also saves pictures of the window at 1280x800 and at its smallest size, showing a
// small file.
#include "app/DateText.h"
#include "app/SettingsStore.h"
#include "controls/CGfxListControl.h"
#include "data/Collation.h"
#include "data/ContactFile.h"
#include "data/ContactFilePreload.h"
#include "text/LargeBlock.h"
#include "Features.h"
#include "shell/CZorvikDlg.h"
#include "shell/ContactListView.h"
#include "shell/MainPanel.h"
#include "shell/TabPages.h"
#include "common/FileChooser.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <utility>

namespace {

class FixedChooser : public FileChooser
{
public:
    QString path;
    QString openFile(QWidget*, const DocumentPrompts::FileQuestion&) override { return path; }
    QString saveFile(QWidget*, const DocumentPrompts::FileQuestion&) override { return path; }
};

CAbonne contact(int i)
{
    static const char* names[] = {"Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard", "Petit", "Durand",
                                  "Leroy", "Moreau", "Simon", "Laurent", "Lefèvre", "Michel", "Garcia", "Fournier"};
    static const char* firsts[] = {"Jean", "Marie", "Pierre", "Sophie", "Luc", "Claire", "Paul", "Anne"};
    CAbonne c;
    c.name = QString::fromUtf8(names[i % 16]) + (i >= 16 ? QString::number(i) : QString());
    c.firstName = QString::fromUtf8(firsts[(i / 3) % 8]);
    c.civility = (i % 2) ? QStringLiteral("M.") : QStringLiteral("Mme");
    c.annotation = (i % 3) ? QString() : QStringLiteral("Ami d'enfance");
    c.profession = QStringLiteral("Ingénieur");
    c.company = QStringLiteral("Société %1").arg(i % 37);
    c.service = QStringLiteral("Achats");
    c.printFlag = quint16(i % 2);
    CTelephone t;
    t.number = QStringLiteral("01 42 %1 %2").arg(10 + i % 89).arg(10 + i % 83);
    t.annotation = QStringLiteral("Bureau");
    t.type = CTelephone::Work;
    c.phones.append(t);
    CAdresse a;
    a.firstLine = c.civility + QLatin1Char(' ') + c.firstName + QLatin1Char(' ') + c.name;
    a.text = QStringLiteral("12 rue des Lilas\r\n75011 Paris");
    c.addresses.append(a);
    return c;
}

QString writeFile(const QString& path, int count)
{
    ContactDocument doc;
    CListe friends;
    friends.name = QStringLiteral("Amis");
    friends.bit = 1;
    doc.lists.append(friends);
    for (int i = 0; i < count; ++i) {
        CAbonne c = contact(i);
        c.listsMask = (i % 2) ? 1 : 0;
        doc.contacts.append(c);
    }
    std::stable_sort(doc.contacts.begin(), doc.contacts.end(), [](const CAbonne& a, const CAbonne& b) {
        return Collation::compareNames(a.name, a.firstName, b.name, b.firstName) < 0;
    });
    ContactFile::save(path, doc);
    return path;
}

// The program started by showTime(): the file opened in the window, the window shown, word of it
// to the benchmark, and the end at once.
int showOnce(const QString& path, const QString& settingsPath)
{
    SettingsStore settings(settingsPath);
    CZorvikDlg window(settings);
    registerAllFeatures(window.registry());
    if (!window.initialise(1, path))
        return 1;
    window.show();
    QApplication::processEvents();
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    std::_Exit(0);
}

// Wall time, in milliseconds, from starting a program that opens the file to its word that the
// window is shown; -1 when it failed. Its end is not counted: the system taking back a larger
// program's memory is no part of its window appearing.
qint64 showTime(const QString& path, const QString& settingsPath)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show-once"), path, settingsPath});
    qint64 ms = -1;
    if (child.waitForReadyRead(120000) && child.readLine().startsWith("shown"))
        ms = timer.elapsed();
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    return ms;
}

// The best times of the two programs. They take turns, so that a moment when the machine is
// busy slows both alike rather than one of them.
std::pair<qint64, qint64> bestShowTimes(const QString& first, const QString& second, const QString& settingsPath)
{
    constexpr int Rounds = 7;
    qint64 bestFirst = -1;
    qint64 bestSecond = -1;
    auto keep = [](qint64& best, qint64 ms) {
        if (ms < 0)
            return false;
        best = best < 0 ? ms : std::min(best, ms);
        return true;
    };
    for (int round = 0; round < Rounds; ++round) {
        if (!keep(bestFirst, showTime(first, settingsPath)) || !keep(bestSecond, showTime(second, settingsPath)))
            return {-1, -1};
    }
    return {bestFirst, bestSecond};
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does: roomy heaps, and the file read on another core from the start.
    LargeBlock::reserveRoomyHeaps();
    if (argc == 4 && std::strcmp(argv[1], "--show-once") == 0)
        ContactFilePreload::start(QString::fromLocal8Bit(argv[2]));
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--show-once"))
        return showOnce(args[2], args[3]);
    QTemporaryDir dir;
    QString shots;
    const int at = int(args.indexOf(QStringLiteral("--shots")));
    if (at > 0 && at + 1 < args.size())
        shots = args[at + 1];

    SettingsStore settings(dir.filePath(QStringLiteral("s.ini")));
    FixedChooser chooser;
    chooser.path = writeFile(dir.filePath(QStringLiteral("big.zka")), 20000);
    {
        CZorvikDlg window(settings, &chooser);
        registerAllFeatures(window.registry());
        window.initialise(0, QString());
        window.show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        window.runCommand(57601);
        QApplication::processEvents();
        const qint64 openMs = timer.elapsed();
        timer.restart();
        window.panel()->listView().list()->sortBy(2, Qt::DescendingOrder);
        QApplication::processEvents();
        const qint64 sortMs = timer.elapsed();
        std::printf("open 20000 contacts and show the list: %lld ms (%d rows)\n", openMs,
                    window.panel()->listView().list()->rowCount());
        std::printf("sort 20000 rows by name, descending: %lld ms\n", sortMs);
        timer.restart();
        window.refillContactList();
        QApplication::processEvents();
        std::printf("refill the list of 20000 rows (sorted): %lld ms\n", qint64(timer.elapsed()));
        timer.restart();
        ContactDocument alone;
        ContactFile::load(chooser.path, alone);
        std::printf("of which reading the file alone: %lld ms\n", qint64(timer.elapsed()));
        window.document().modified = false;
    }
    {
        const QString empty = writeFile(dir.filePath(QStringLiteral("vide.zka")), 0);
        const QString settingsPath = dir.filePath(QStringLiteral("show.ini"));
        const auto [emptyMs, bigMs] = bestShowTimes(empty, chooser.path, settingsPath);
        if (emptyMs <= 0 || bigMs <= 0) {
            std::printf("the window could not be shown by a program of its own\n");
        } else {
            std::printf("window shown by a new program, empty file: %lld ms, 20000 contacts: %lld ms, "
                        "ratio %.2f (goal 1.3)\n",
                        emptyMs, bigMs, double(bigMs) / double(emptyMs));
        }
    }
    if (!shots.isEmpty()) {
        chooser.path = writeFile(dir.filePath(QStringLiteral("petit.zka")), 12);
        CZorvikDlg window(settings, &chooser);
        registerAllFeatures(window.registry());
        window.initialise(1, chooser.path);
        window.show();
        window.selectContact(2);
        QApplication::processEvents();
        window.grab().save(shots + QStringLiteral("/zorvik-min.png"));
        window.resize(1280, 800);
        QApplication::processEvents();
        window.grab().save(shots + QStringLiteral("/zorvik-1280.png"));
        window.panel()->pages().tabs()->setCurrentIndex(1);
        QApplication::processEvents();
        window.grab().save(shots + QStringLiteral("/zorvik-1280-adresses.png"));
        std::printf("pictures saved in %s\n", qPrintable(shots));
    }
    return 0;
}
