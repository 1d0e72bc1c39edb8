// The port dialog: preselection, hot-plug refresh, the empty list and the extra
// (not enumerated) ports.
#include "dialogs/portdialog.h"
#include "link/userprompt.h"
#include "support/recordingprompt.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include "widgets/radiogroup.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// The list's look for plugged ports, a twentieth of the dialog's second.
constexpr int kPollMs = PortDialog::HotPlugPollMs / 20;

// A port list the test changes at will, standing in for the system's.
struct FakePorts {
    QList<PortEntry> ports;
    // The function returned keeps a pointer to this object, so FakePorts must outlive the dialog
    // and stay where it is; the tests declare it before the dialog. Each call returns the list as
    // it is then, which is how a test plugs and unplugs ports.
    PortList::Source source()
    {
        return [this] { return ports; };
    }
};
// Controls are found by their object names, as a user of the form sees them.
template <typename T>
T* Child(QObject* parent, const char* name)
{
    // The search goes through all levels of children and matches both type and name. A missing
    // control ends the program through qFatal, so callers can use the pointer without a check.
    T* w = parent->findChild<T*>(QString::fromLatin1(name));
    if (!w)
        qFatal("control %s missing", name);
    return w;
}
}  // namespace

// Each test builds its own dialog on a list it controls, calls Prepare with the wanted port and
// the speed and parity codes, and then acts through the controls or the dialog's methods. Polling
// depends on the dialog being shown, so tests that leave it hidden call RefreshPorts themselves.
class TestOpenComDlg : public QObject {
    Q_OBJECT
private slots:
    void preselection_data();
    void preselection();
    void controlsAndPresets();
    void entryClickShowsEntry();
    void hotPlugRefreshClearsSelection();
    void pollsOnlyWhileShown();
    void openOnEmptyListExplainsAndStays();
    void extraPortsAreListedOnce();
    void entriesCarryToolTipsInListOrder();
    void checkButtonsWithoutAToolSaySo_data();
    void checkButtonsWithoutAToolSaySo();
};

void TestOpenComDlg::preselection_data()
{
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("selected");
    QTest::newRow("present") << "COM3" << "COM3(USB Serial Device)";
    QTest::newRow("absent: first entry") << "COM7" << "COM1(Communications Port)";
    // Names are compared with case, so "com3" counts as absent and falls back to the first entry.
    QTest::newRow("exact match only") << "com3" << "COM1(Communications Port)";
}

void TestOpenComDlg::preselection()
{
    QFETCH(QString, wanted);
    QFETCH(QString, selected);
    // COM3 comes first here on purpose: the dialog sorts, so the fallback for an absent port is
    // COM1, the first entry of the sorted list and not of the source.
    FakePorts fake{{{"COM3", "USB Serial Device"}, {"COM1", "Communications Port"}}};
    PortDialog dlg(nullptr, fake.source());
    dlg.Prepare(wanted, 0, 0);
    QCOMPARE(dlg.SelectedEntry(), selected);
    QCOMPARE(Child<QLabel>(&dlg, "STComPort")->text(), selected);
    QCOMPARE(dlg.Entries().first(), QStringLiteral("COM1(Communications Port)"));
}

void TestOpenComDlg::controlsAndPresets()
{
    FakePorts fake{{{"COM1", "x"}}};
    PortDialog dlg(nullptr, fake.source());
    // Codes and button positions are not the same thing: speed code 1 is item 0, while parity code
    // 1 is item 1.
    dlg.Prepare(QStringLiteral("COM1"), 1, 1);  // 9600, odd
    QCOMPARE(Child<RadioGroup>(&dlg, "RGComSpeed")->itemIndex(), 0);
    QCOMPARE(Child<RadioGroup>(&dlg, "RGParity")->itemIndex(), 1);
    // Unknown codes must still leave a button chosen in both groups. The dialog was prepared
    // before with other values, so this also shows that a second Prepare replaces the first.
    dlg.Prepare(QStringLiteral("COM1"), 9, 7);  // unknown codes: 19200, even
    QCOMPARE(Child<RadioGroup>(&dlg, "RGComSpeed")->itemIndex(), 1);
    QCOMPARE(Child<RadioGroup>(&dlg, "RGParity")->itemIndex(), 2);
    QCOMPARE(Child<QPushButton>(&dlg, "Button1")->text(), QStringLiteral("ポートの確認..."));
    QCOMPARE(Child<QPushButton>(&dlg, "Button2")->text(), QStringLiteral("BlueToothの確認..."));
    QCOMPARE(Child<QPushButton>(&dlg, "OKBtn")->text(), QStringLiteral("Open"));
    QCOMPARE(Child<QPushButton>(&dlg, "CancelBtn")->text(), QStringLiteral("キャンセル"));
    // Children of a dialog that is not shown are invisible anyway, so the check below proves
    // something only after show().
    dlg.show();
    for (QCheckBox* box : {Child<QCheckBox>(&dlg, "CBAutoCheck"), Child<QCheckBox>(&dlg, "CBSelectPortCheck"), Child<QCheckBox>(&dlg, "CBNoVerCheck"), Child<QCheckBox>(&dlg, "CB_FESP32")})
        QVERIFY2(!box->isVisible(), qPrintable(box->objectName()));
    // The hidden boxes still hold their states, so those are checked although the user cannot see
    // or change them.
    QVERIFY(!Child<QCheckBox>(&dlg, "CBAutoCheck")->isChecked());
    QVERIFY(Child<QCheckBox>(&dlg, "CBSelectPortCheck")->isChecked());
    QVERIFY(!Child<QCheckBox>(&dlg, "CBSelectPortCheck")->isEnabled());  // only with Auto Check
    QVERIFY(!Child<QCheckBox>(&dlg, "CBNoVerCheck")->isChecked());
    QVERIFY(Child<QCheckBox>(&dlg, "CB_FESP32")->isChecked());
}

void TestOpenComDlg::entryClickShowsEntry()
{
    FakePorts fake{{{"COM1", "a"}, {"COM2", "b"}}};
    PortDialog dlg(nullptr, fake.source());
    dlg.Prepare(QStringLiteral("COM1"), 0, 0);
    dlg.show();
    QListWidget* list = Child<QListWidget>(&dlg, "LBComPort");
    // visualItemRect gives viewport coordinates, so the click must go to the viewport and not to
    // the list itself.
    const QRect r = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(Child<QLabel>(&dlg, "STComPort")->text(), QStringLiteral("COM2(b)"));
    // Choosing with the arrow keys is a choice too.
    list->setFocus();
    // The click above left the second entry current, so one step up reaches COM1.
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(Child<QLabel>(&dlg, "STComPort")->text(), QStringLiteral("COM1(a)"));
    // Ctrl+click on the chosen entry clears the selection but not the label.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      list->visualItemRect(list->item(0)).center());
    QCOMPARE(Child<QLabel>(&dlg, "STComPort")->text(), QStringLiteral("COM1(a)"));
}

void TestOpenComDlg::hotPlugRefreshClearsSelection()
{
    FakePorts fake{{{"COM1", "a"}}};
    PortDialog dlg(nullptr, fake.source());
    dlg.SetHotPlugPollMs(kPollMs);
    dlg.Prepare(QStringLiteral("COM1"), 0, 0);
    // RefreshPorts returns whether the ports changed. Without a change it must leave the list
    // alone, or each poll would take away the user's choice.
    QVERIFY(!dlg.RefreshPorts());  // same set: the selection stays
    QCOMPARE(dlg.SelectedEntry(), QStringLiteral("COM1(a)"));

    dlg.show();
    // Nothing calls RefreshPorts here: the running timer has to find the new port, and three
    // periods leave room for a late tick.
    fake.ports.append(PortEntry{"COM4", "USB Serial Device"});  // plugged in while open
    QTRY_COMPARE_WITH_TIMEOUT(dlg.Entries().size(), 2, 3 * kPollMs);
    // A changed list drops the selection, but the label keeps the last choice, so the two can
    // differ until an entry is chosen again.
    QCOMPARE(dlg.SelectedEntry(), QString());
    QCOMPARE(Child<QLabel>(&dlg, "STComPort")->text(), QStringLiteral("COM1(a)"));

    fake.ports.removeFirst();  // unplugged
    // No events are handled between the removal and this call, so the timer cannot take the change
    // first and make this return false.
    QVERIFY(dlg.RefreshPorts());
    QCOMPARE(dlg.Entries(), QStringList{"COM4(USB Serial Device)"});
}

void TestOpenComDlg::pollsOnlyWhileShown()
{
    // The port scan costs CPU; nobody sees the list of a dialog that is not shown
    // (--connect answers it unseen) or was answered already.
    int scans = 0;
    QList<PortEntry> ports{{"COM1", "a"}};
    // The source counts its calls and captures by reference, so scans and ports are declared
    // before the dialog and outlive it.
    PortDialog dlg(nullptr, [&] {
        ++scans;
        return ports;
    });
    dlg.SetHotPlugPollMs(kPollMs);
    dlg.Prepare(QStringLiteral("COM1"), 0, 0);
    QVERIFY(!dlg.IsPolling());
    // The count is taken after Prepare, so scans made while preparing do not matter; only later
    // ones would come from a timer.
    const int afterPrepare = scans;
    // Two and a half periods: a timer running by mistake would have fired twice by now.
    QTest::qWait(int(2.5 * kPollMs));
    QCOMPARE(scans, afterPrepare);

    dlg.show();
    QVERIFY(dlg.IsPolling());
    QTRY_VERIFY_WITH_TIMEOUT(scans > afterPrepare, 3 * kPollMs);

    dlg.hide();
    QVERIFY(!dlg.IsPolling());
    dlg.show();
    QVERIFY(dlg.IsPolling());
    // Prepare selected COM1, so OK accepts and closes the dialog. Polling must stop on this way
    // out as well as on hide() and Cancel.
    Child<QPushButton>(&dlg, "OKBtn")->click();  // answered
    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.IsPolling());
    dlg.show();
    Child<QPushButton>(&dlg, "CancelBtn")->click();
    QVERIFY(!dlg.IsPolling());
}

void TestOpenComDlg::openOnEmptyListExplainsAndStays()
{
    // The prompt is not passed to the dialog, yet it receives its messages, so it has to exist
    // before the button is clicked.
    RecordingPrompt prompt;
    FakePorts fake;
    PortDialog dlg(nullptr, fake.source());
    dlg.Prepare(QStringLiteral("COM1"), 0, 0);
    dlg.show();
    Child<QPushButton>(&dlg, "OKBtn")->click();
    QCOMPARE(prompt.boxes.size(), 1);
    QCOMPARE(prompt.boxes.first().kind, UserPrompt::Kind::Error);
    QVERIFY(dlg.isVisible());
    // Rejected is also the result a new QDialog starts with, so it is the visibility check above
    // that tells the dialog was not closed.
    QCOMPARE(dlg.result(), int(QDialog::Rejected));

    // A port that appears later can be taken.
    fake.ports.append(PortEntry{"COM2", "b"});
    dlg.RefreshPorts();
    // A refresh that changes the list leaves nothing selected, so an entry has to be chosen before
    // OK can accept.
    dlg.EnsureSelection();
    Child<QPushButton>(&dlg, "OKBtn")->click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Still the one message from the first click: accepting a port must not add another.
    QCOMPARE(prompt.boxes.size(), 1);

    // Over TCP no serial port is needed.
    FakePorts none;
    PortDialog tcp(nullptr, none.source());
    // With this off, the same empty list that gave an error above is accepted.
    tcp.SetRequirePort(false);
    tcp.Prepare(QString(), 0, 0);
    tcp.show();
    Child<QPushButton>(&tcp, "OKBtn")->click();
    QCOMPARE(tcp.result(), int(QDialog::Accepted));
}

void TestOpenComDlg::extraPortsAreListedOnce()
{
    FakePorts fake{{{"ttyUSB0", "FT232R"}}};
    PortDialog dlg(nullptr, fake.source());
    // One port the system does not list, one that it does and an empty name: only the first adds
    // an entry.
    dlg.SetExtraPorts({QStringLiteral("/tmp/tty-kb05"), QStringLiteral("ttyUSB0"), QString()});
    dlg.Prepare(QStringLiteral("/tmp/tty-kb05"), 0, 0);
    // Extra ports come after the system's own, and with no description to show they have no
    // brackets.
    QCOMPARE(dlg.Entries(), (QStringList{"ttyUSB0(FT232R)", "/tmp/tty-kb05"}));
    QCOMPARE(dlg.SelectedEntry(), QStringLiteral("/tmp/tty-kb05"));
    // The extra port survives a refresh.
    fake.ports.append(PortEntry{"ttyACM0", "b"});
    // The refresh builds the list anew from the source, which knows nothing of the extra port, so
    // the dialog has to add it again each time.
    QVERIFY(dlg.RefreshPorts());
    QVERIFY(dlg.Entries().contains(QStringLiteral("/tmp/tty-kb05")));
}

void TestOpenComDlg::entriesCarryToolTipsInListOrder()
{
    // The source order differs from the shown order, so a tooltip attached by source position
    // would land on the wrong entry.
    FakePorts fake{{{"ttyUSB10", "CP2102", "/dev/ttyUSB10", "Silicon Labs", quint16(0x10c4), quint16(0xea60), "0001"},
                    {"ttyS0", "", "/dev/ttyS0", "", std::nullopt, std::nullopt, ""},
                    {"ttyUSB2", "FT232R USB UART", "/dev/ttyUSB2", "FTDI", quint16(0x0403), quint16(0x6001), "A5"}}};
    PortDialog dlg(nullptr, fake.source());
    dlg.Prepare(QStringLiteral("ttyS0"), 0, 0);
    // Numbers in names are sorted by value: ttyUSB2 comes before ttyUSB10, where plain text order
    // would put 10 first.
    QCOMPARE(dlg.Entries(), (QStringList{"ttyS0", "ttyUSB2(FT232R USB UART)", "ttyUSB10(CP2102)"}));
    QCOMPARE(dlg.SelectedEntry(), QStringLiteral("ttyS0"));
    QListWidget* list = Child<QListWidget>(&dlg, "LBComPort");
    // Compared as a whole: a port without maker, IDs or serial number shows its path alone, with
    // no empty labels.
    QCOMPARE(list->item(0)->toolTip(), QStringLiteral("/dev/ttyS0"));
    // The IDs are shown as four hex digits with leading zeros, so 0x0403 reads 0403.
    QVERIFY(list->item(1)->toolTip().contains(QStringLiteral("USB VID:PID: 0403:6001")));
    QVERIFY(list->item(2)->toolTip().contains(QStringLiteral("Manufacturer: Silicon Labs")));
    QVERIFY(list->item(2)->toolTip().contains(QStringLiteral("Serial number: 0001")));
}

void TestOpenComDlg::checkButtonsWithoutAToolSaySo_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("named");
    // The message's caption is the button's text without the trailing dots. The last column is
    // what the text must name, so that the user learns where to look instead.
    QTest::newRow("ports") << "Button1" << QStringLiteral("ポートの確認") << "/dev/serial/by-id";
    QTest::newRow("Bluetooth") << "Button2" << QStringLiteral("BlueToothの確認") << "bluetoothctl";
}

// A machine without a desktop's settings programs (a server, a minimal install):
// nothing can start, and the user is told so instead of seeing nothing happen.
void TestOpenComDlg::checkButtonsWithoutAToolSaySo()
{
#ifndef Q_OS_UNIX
    QSKIP("the Windows tools are part of the system");
#endif
    QFETCH(QString, button);
    QFETCH(QString, caption);
    QFETCH(QString, named);
    // With PATH set to an empty folder, no program can be found by name, whatever is installed on
    // the machine running the test.
    QTemporaryDir emptyPath;
    QVERIFY(emptyPath.isValid());
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", emptyPath.path().toLocal8Bit());
    RecordingPrompt prompt;
    FakePorts fake{{{"COM3", "USB Serial Device"}}};
    PortDialog dlg(nullptr, fake.source());
    // click() works on a button that is not shown, so neither Prepare nor show() is needed.
    Child<QPushButton>(&dlg, qPrintable(button))->click();
    // PATH belongs to the whole process, so it is put back before the checks: a failing check
    // returns at once and would leave the later tests with the empty folder.
    qputenv("PATH", savedPath);
    QCOMPARE(prompt.boxes.size(), 1);
    QCOMPARE(prompt.boxes.first().caption, caption);
    QVERIFY2(prompt.boxes.first().text.contains(named), qPrintable(prompt.boxes.first().text));
}

// The dialog is a widget and needs a QApplication, so this cannot use the main without a GUI.
QTEST_MAIN(TestOpenComDlg)
#include "tst_portdialog.moc"
