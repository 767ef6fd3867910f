// Opens a contact file of 20000 contacts in the main window and prints how long the list takes
// to show, and how long a sort by name takes. It then starts itself as a program that starts on a
// file as `zorvik FILE` does, with an empty file and with the large one, and prints for both
// (start-up included, best of seven rounds) the time until the window is painted and the time
// until its list is filled and usable, with their ratios. Last, `zorvik-cli info` on both files:
// CPU time and peak memory of the process. Usage:
//   bench_mainwindow_gui [--cli path/to/zorvik-cli] [--shots <folder>]
// (the zorvik-cli of this build by default). With --shots it also saves pictures of the window at
// 1280x800 and at its smallest size, showing a small file.
#include "app/DateText.h"
#include "app/SettingsStore.h"
#include "controls/CGfxListControl.h"
#include "data/Collation.h"
#include "data/ContactFile.h"
#include "Features.h"
#include "shell/CZorvikDlg.h"
#include "shell/ContactListView.h"
#include "shell/MainPanel.h"
#include "shell/TabPages.h"
#include "common/FileChooser.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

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

// The program started by startTimes(): the window as `zorvik FILE` makes it, word to the
// benchmark once it is painted and once its list is filled and usable, and the end at once.
int showOnce(const QString& path, const QString& settingsPath)
{
    SettingsStore settings(settingsPath);
    CZorvikDlg window(settings);
    registerAllFeatures(window.registry());
    bool painted = false;
    bool read = false;
    const auto ready = [&] {
        // What the window's thread still has to do for the rows (their painting) is done first.
        QApplication::processEvents();
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        std::_Exit(0);
    };
    struct PaintWatch : QObject
    {
        std::function<void()> onPaint;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && onPaint)
                std::exchange(onPaint, nullptr)();
            return false;
        }
    } watch;
    watch.onPaint = [&] {
        // Told once this round of painting has reached the screen.
        QTimer::singleShot(0, &window, [&] {
            painted = true;
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            if (read)
                ready();
        });
    };
    window.installEventFilter(&watch);
    QObject::connect(&window, &CZorvikDlg::startDocumentRead, &window, [&] {
        read = true;
        if (painted)
            ready();
    });
    if (!window.initialise(1, path))
        return 1;
    read = !window.isOpeningStartDocument();
    window.show();
    return QApplication::exec();
}

struct StartTimes
{
    qint64 painted = -1;
    qint64 ready = -1;
};

// Wall times, in milliseconds, from starting a program on the file to its word that the window
// is painted and that its list is usable; -1 when it failed. Its end is not counted: the system
// taking back a larger program's memory is no part of its window appearing.
StartTimes startTimes(const QString& path, const QString& settingsPath)
{
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--show-once"), path, settingsPath});
    StartTimes times;
    while (times.ready < 0 && child.waitForReadyRead(120000)) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == "painted")
                times.painted = timer.elapsed();
            else if (line == "ready")
                times.ready = timer.elapsed();
        }
    }
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0
        || times.painted < 0)
        return {};
    return times;
}

// The best times of the two programs. They take turns, so that a moment when the machine is
// busy slows both alike rather than one of them.
std::pair<StartTimes, StartTimes> bestStartTimes(const QString& first, const QString& second, const QString& settingsPath)
{
    constexpr int Rounds = 7;
    StartTimes bestFirst;
    StartTimes bestSecond;
    auto keep = [](StartTimes& best, StartTimes t) {
        if (t.painted < 0 || t.ready < 0)
            return false;
        best.painted = best.painted < 0 ? t.painted : std::min(best.painted, t.painted);
        best.ready = best.ready < 0 ? t.ready : std::min(best.ready, t.ready);
        return true;
    };
    for (int round = 0; round < Rounds; ++round) {
        if (!keep(bestFirst, startTimes(first, settingsPath)) || !keep(bestSecond, startTimes(second, settingsPath)))
            return {};
    }
    return {bestFirst, bestSecond};
}

struct ProcessCost
{
    double cpuMs = -1;   // user and system time
    long peakKiB = -1;   // the largest resident set the process reached
};

// One run of a program with its figures from the system, which keeps them for the process alone.
ProcessCost measure(const QString& program, const QStringList& arguments)
{
    QList<QByteArray> storage{QFile::encodeName(program)};
    for (const QString& a : arguments)
        storage.append(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return {ms(usage.ru_utime) + ms(usage.ru_stime), usage.ru_maxrss};
}

// The least CPU time of a few runs, and the peak memory of that run.
ProcessCost bestCost(const QString& program, const QStringList& arguments)
{
    ProcessCost best;
    for (int round = 0; round < 7; ++round) {
        const ProcessCost cost = measure(program, arguments);
        if (cost.cpuMs < 0)
            return {};
        if (best.cpuMs < 0 || cost.cpuMs < best.cpuMs)
            best = cost;
    }
    return best;
}

QString defaultCli()
{
    // The build puts the programs next to each other's folders: bench/ and src/cli/.
    const QDir here(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {here.filePath(QStringLiteral("../src/cli/zorvik-cli")),
                                     here.filePath(QStringLiteral("zorvik-cli")),
                                     here.filePath(QStringLiteral("../zorvik-cli"))}) {
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).absoluteFilePath();
    }
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--show-once"))
        return showOnce(args[2], args[3]);
    QTemporaryDir dir;
    QString shots;
    const int at = int(args.indexOf(QStringLiteral("--shots")));
    if (at > 0 && at + 1 < args.size())
        shots = args[at + 1];
    QString cli = defaultCli();
    const int cliAt = int(args.indexOf(QStringLiteral("--cli")));
    if (cliAt > 0 && cliAt + 1 < args.size())
        cli = args[cliAt + 1];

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
        const auto [emptyStart, bigStart] = bestStartTimes(empty, chooser.path, settingsPath);
        if (emptyStart.painted <= 0 || bigStart.painted <= 0) {
            std::printf("the window could not be shown by a program of its own\n");
        } else {
            std::printf("new program, window painted: empty file %lld ms, 20000 contacts %lld ms, ratio %.2f (goal 1.1)\n",
                        emptyStart.painted, bigStart.painted, double(bigStart.painted) / double(emptyStart.painted));
            std::printf("new program, list filled and usable: empty file %lld ms, 20000 contacts %lld ms, "
                        "ratio %.2f (goal 1.5)\n",
                        emptyStart.ready, bigStart.ready, double(bigStart.ready) / double(emptyStart.ready));
        }
        if (cli.isEmpty()) {
            std::printf("zorvik-cli not found: give it with --cli\n");
        } else {
            const ProcessCost emptyInfo = bestCost(cli, {QStringLiteral("info"), empty});
            const ProcessCost bigInfo = bestCost(cli, {QStringLiteral("info"), chooser.path});
            if (emptyInfo.cpuMs < 0 || bigInfo.cpuMs < 0) {
                std::printf("zorvik-cli info failed\n");
            } else {
                std::printf("zorvik-cli info: empty file %.1f ms CPU, %ld KiB peak; 20000 contacts %.1f ms CPU, "
                            "%ld KiB peak; CPU above the empty file %.1f ms (goal under 80)\n",
                            emptyInfo.cpuMs, emptyInfo.peakKiB, bigInfo.cpuMs, bigInfo.peakKiB,
                            bigInfo.cpuMs - emptyInfo.cpuMs);
            }
        }
    }
    if (!shots.isEmpty()) {
        chooser.path = writeFile(dir.filePath(QStringLiteral("petit.zka")), 12);
        CZorvikDlg window(settings, &chooser);
        registerAllFeatures(window.registry());
        window.initialise(1, chooser.path);
        window.show();
        while (window.isOpeningStartDocument())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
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
