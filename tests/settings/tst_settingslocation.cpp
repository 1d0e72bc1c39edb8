// Where the settings file lives: beside the executable when it can be written
// there, else in the user's configuration folder with the file beside the
// executable as first-time defaults; --ini always wins.
#include "app/commandline.h"
#include "settings/settingsfile.h"
#include "settings/settingslocation.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A machine in a table: where the program is, which paths exist, which may be
// written and whether the user owns the program's folder.
SettingsPlace Place(const QString& exeDir, const QString& ini, const QSet<QString>& existing,
                    const QSet<QString>& writable, bool owned)
{
    // Every path in a table is made up, and exeDir is the bare folder without a trailing slash.
    // "/home/u/apps/quenbo" therefore gives the executable "/home/u/apps/quenbo/quenbo".
    SettingsPlace place;
    place.executablePath = exeDir + QStringLiteral("/quenbo");
    place.userFolder = QStringLiteral("/home/u/.config/quenbo");
    place.iniOption = ini;
    // The sets are captured by value because the returned place outlives this function's
    // parameters. The lookup is an exact match: listing a folder as writable says nothing about
    // the file in it, so a row has to list both when both may be written.
    place.writable = [writable](const QString& p) { return writable.contains(p); };
    place.exists = [existing](const QString& p) { return existing.contains(p); };
    // The answer ignores the path asked about, so one flag in the row settles ownership for the
    // whole machine.
    place.ownedByUser = [owned](const QString&) { return owned; };
    return place;
}

}  // namespace

// The choice table works on invented paths and touches no disk. The two tests that call
// PrepareSettingsLocation use real files in a temporary folder, because there the created folder
// and the copied file are what is checked.
class TestSettingsLocation : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void firstRunCopiesTheDefaultsOnce();
    void userFolderWithoutDefaultsIsCreatedForWriting();
    void helpNamesTheFileInUse();
};

// Each row describes one machine and the three results expected for it: the kind, the settings
// path and the path of the defaults, which is an empty string when no defaults are to be named.
void TestSettingsLocation::choice_data()
{
    QTest::addColumn<QString>("exeDir");
    QTest::addColumn<bool>("owned");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("writable");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("defaults");

    const QString dir = QStringLiteral("/home/u/apps/quenbo");
    const QString beside = dir + QStringLiteral("/quenbo.ini");
    const QString user = QStringLiteral("/home/u/.config/quenbo/quenbo.ini");
    // The kinds travel through the table as plain int, so the enum needs no registration as a Qt
    // meta type. choice() casts the result the same way before comparing.
    const int option = int(SettingsLocation::Kind::Option), exe = int(SettingsLocation::Kind::BesideExecutable),
              home = int(SettingsLocation::Kind::UserFolder);

    // The folder is in the writable set and the file is in neither set. A file that does not exist
    // yet must not count as read-only, or a first start in a writable folder would be sent to the
    // user folder.
    QTest::newRow("writable folder, no file yet")
        << dir << true << QString() << QStringList{} << QStringList{dir} << exe << beside << QString();
    QTest::newRow("writable folder and file")
        << dir << true << QString() << QStringList{beside} << QStringList{dir, beside} << exe << beside << QString();
    // Only the folder is writable here, not the existing file. Changes could not be saved in that
    // file, so the user folder is chosen and the file beside the executable becomes the source of
    // defaults.
    QTest::newRow("writable folder, read-only file: user folder, file as defaults")
        << dir << true << QString() << QStringList{beside} << QStringList{dir} << home << user << beside;
    QTest::newRow("read-only folder without a file")
        << dir << true << QString() << QStringList{} << QStringList{} << home << user << QString();
    QTest::newRow("read-only folder with a file: defaults")
        << dir << true << QString() << QStringList{beside} << QStringList{} << home << user << beside;
    // The choice names the defaults even though the user's file exists. Keeping that file from
    // being overwritten is the job of the preparing step, which firstRunCopiesTheDefaultsOnce()
    // checks.
    QTest::newRow("user file exists already: still the defaults named")
        << dir << true << QString() << QStringList{beside, user} << QStringList{} << home << user << beside;
    QTest::newRow("--ini wins over a writable folder")
        << dir << true << QStringLiteral("/tmp/x.ini") << QStringList{beside} << QStringList{dir, beside} << option
        << QStringLiteral("/tmp/x.ini") << QString();
    // The option's path is expected back exactly as given: a relative one is not made absolute.
    QTest::newRow("--ini wins over the user folder")
        << dir << true << QStringLiteral("rel/y.ini") << QStringList{} << QStringList{} << option
        << QStringLiteral("rel/y.ini") << QString();
#ifdef Q_OS_UNIX
    // Root may write anywhere; an installed copy still never leaves a file in the
    // package's folders, nor in a folder that belongs to somebody else.
    for (const char* system : {"/usr/bin", "/usr/local/bin", "/opt/quenbo/bin"}) {
        const QString folder = QString::fromLatin1(system);
        // Folder and file are both writable and the user owns the folder, so nothing but the
        // folder's place in the system can lead to the user folder in these rows.
        QTest::newRow(qPrintable(QStringLiteral("writable system folder %1: user folder").arg(folder)))
            << folder << true << QString() << QStringList{}
            << QStringList{folder, folder + QStringLiteral("/quenbo.ini")} << home << user << QString();
    }
    QTest::newRow("writable system folder with a file: the file is only defaults")
        << QStringLiteral("/usr/bin") << true << QString() << QStringList{QStringLiteral("/usr/bin/quenbo.ini")}
        << QStringList{QStringLiteral("/usr/bin"), QStringLiteral("/usr/bin/quenbo.ini")} << home << user
        << QStringLiteral("/usr/bin/quenbo.ini");
#endif
    // This differs from the first row only in the owner flag, which turns the result from beside
    // the executable to the user folder.
    QTest::newRow("writable folder somebody else owns: user folder")
        << dir << false << QString() << QStringList{} << QStringList{dir} << home << user << QString();
    QTest::newRow("--ini wins over a system folder")
        << QStringLiteral("/usr/bin") << true << QStringLiteral("/tmp/z.ini") << QStringList{}
        << QStringList{QStringLiteral("/usr/bin")} << option << QStringLiteral("/tmp/z.ini") << QString();
}

void TestSettingsLocation::choice()
{
    QFETCH(QString, exeDir);
    QFETCH(bool, owned);
    QFETCH(QString, ini);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, writable);
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QString, defaults);
    // The lists become sets through their iterators. The order of the entries and any duplicates
    // in a row therefore have no effect.
    const SettingsLocation loc = ChooseSettingsLocation(
        Place(exeDir, ini, QSet<QString>(existing.begin(), existing.end()),
              QSet<QString>(writable.begin(), writable.end()), owned));
    QCOMPARE(int(loc.kind), kind);
    QCOMPARE(loc.path, path);
    QCOMPARE(loc.defaultsPath, defaults);
}

// Real files; only "writable" is decided by the test, since the tests may run as
// root, who can write into any folder.
void TestSettingsLocation::firstRunCopiesTheDefaultsOnce()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Only bin is created below. The home folder is left missing on purpose, so the preparing step
    // has to create it before it can copy anything into it.
    const QString bin = root.filePath(QStringLiteral("bin")), home = root.filePath(QStringLiteral("home/quenbo"));
    QVERIFY(QDir().mkpath(bin));
    WriteAll(bin + QStringLiteral("/quenbo.ini"), "[Option]\nComPortName=ttyUSB3\n");
    // The defaults are made read-only, as in an installed copy. A plain file copy would carry
    // these permissions over, and the user could then not save; the WriteOwner check further down
    // guards against that.
    QFile::setPermissions(bin + QStringLiteral("/quenbo.ini"), QFile::ReadOwner | QFile::ReadGroup);

    SettingsPlace place;
    place.executablePath = bin + QStringLiteral("/quenbo");
    place.userFolder = home;
    // Everything under bin counts as read-only, by prefix, and every other path as writable.
    // Capturing by reference is enough, since bin and place live in the same scope.
    place.writable = [&](const QString& p) { return !p.startsWith(bin); };
    place.exists = [](const QString& p) { return QFileInfo::exists(p); };

    const SettingsLocation first = PrepareSettingsLocation(place);
    QCOMPARE(first.path, home + QStringLiteral("/quenbo.ini"));
    uint8_t flags = 0;
    QCOMPARE(ReadOptionSection(first.path, flags).ComPortName, QStringLiteral("ttyUSB3"));
    QVERIFY(QFileInfo(first.path).permissions().testFlag(QFile::WriteOwner));

    // The user's changes are kept; a second start does not copy the defaults again.
    OptionSection option = ReadOptionSection(first.path, flags);
    // The new value must differ from the one in the defaults: if the second start copied again,
    // the last comparison would read ttyUSB3 instead of ttyACM0.
    option.ComPortName = QStringLiteral("ttyACM0");
    QVERIFY(WriteOptionSection(first.path, option, flags));
    const SettingsLocation second = PrepareSettingsLocation(place);
    QCOMPARE(second.path, first.path);
    QCOMPARE(ReadOptionSection(second.path, flags).ComPortName, QStringLiteral("ttyACM0"));
}

void TestSettingsLocation::userFolderWithoutDefaultsIsCreatedForWriting()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    SettingsPlace place;
    // Neither usr/bin nor a file in it is created, so there are no defaults to copy.
    place.executablePath = root.filePath(QStringLiteral("usr/bin/quenbo"));
    place.userFolder = root.filePath(QStringLiteral("cfg/quenbo"));
    // Every path is reported as not writable, the user folder included. That folder must still be
    // chosen and created, as it is the last resort.
    place.writable = [](const QString&) { return false; };
    place.exists = [](const QString& p) { return QFileInfo::exists(p); };
    const SettingsLocation loc = PrepareSettingsLocation(place);
    QCOMPARE(loc.path, root.filePath(QStringLiteral("cfg/quenbo/quenbo.ini")));
    QVERIFY(QFileInfo(place.userFolder).isDir());
    uint8_t flags = 0;
    OptionSection option;
    option.ComSpeed = 4;
    // Writing and reading back shows that the folder is usable for a file that did not exist
    // before.
    QVERIFY(WriteOptionSection(loc.path, option, flags));
    QCOMPARE(ReadOptionSection(loc.path, flags).ComSpeed, 4);
}

void TestSettingsLocation::helpNamesTheFileInUse()
{
    // The expected text is built with native separators, so on Windows the path is compared with
    // backslashes. The line feeds before and after it are part of the result.
    QCOMPARE(SettingsFileLine(QStringLiteral("/tmp/other.ini")),
             QStringLiteral("\nSettings file: ") + QDir::toNativeSeparators(QStringLiteral("/tmp/other.ini"))
                 + QLatin1Char('\n'));
    // Without --ini: the running program's choice (the build tree is writable, so
    // beside the test program unless the tests run from a read-only tree).
    const SettingsLocation loc = ChooseSettingsLocation(CurrentSettingsPlace(QString()));
    // The path depends on where the test program runs, so it is computed by the same choice and
    // only looked for inside the line.
    QVERIFY(SettingsFileLine(QString()).contains(QDir::toNativeSeparators(loc.path)));
}

QTEST_GUILESS_MAIN(TestSettingsLocation)
#include "tst_settingslocation.moc"
