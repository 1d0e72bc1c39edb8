// The about box: version texts, and the two hidden service gestures with their
// counts kept across openings.
#include "support/windowtestaccess.h"
#include "app/aboutbox.h"
#include "app/mainwindow.h"
#include "app/versioninfo.h"
#include "link/boardlink.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QLabel* Label(QObject* box, const char* name)
{
    auto* l = box->findChild<QLabel*>(QString::fromLatin1(name));
    if (!l)
        qFatal("label %s missing", name);
    return l;
}
// What a real double-click delivers: press and release, then the second press
// arrives as a double-click event, then its release.
void RealDoubleClick(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::mouseDClick(w, Qt::LeftButton);
}
}  // namespace

class TestAboutBox : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void versionText_data();
    void versionText();
    void labelsAndCaption();
    void everyLabelShowsItsWholeText_data();
    void everyLabelShowsItsWholeText();
    void debugGesture();
    void menuGesture();
    void gesturesDoNotCross();

private:
    // A main window whose about box clicks report Ctrl as `ctrl` says.
    std::unique_ptr<MainWindow> MakeWindow();
    void ClickIcon(AboutDialog* box, int times = 1);
    void DoubleClickComments(AboutDialog* box, int times = 1);
    bool ServiceMenuShown(MainWindow& w) const
    {
        return w.findChild<QMenu*>(QStringLiteral("ESP321"))->menuAction()->isVisible();
    }

    QTemporaryDir m_dir;
    bool m_ctrl = false;
};

void TestAboutBox::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

std::unique_ptr<MainWindow> TestAboutBox::MakeWindow()
{
    StartOptions o;
    o.IniPath = m_dir.filePath(QStringLiteral("q.ini"));
    auto w = std::make_unique<MainWindow>(o);
    WindowTestAccess::AboutBox(*w)->CtrlDown = [this] { return m_ctrl; };
    WindowTestAccess::AboutBox(*w)->setAttribute(Qt::WA_DontShowOnScreen);
    WindowTestAccess::AboutBox(*w)->show();  // modeless here, so the test can click it
    return w;
}

void TestAboutBox::ClickIcon(AboutDialog* box, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::mouseClick(Label(box, "ProgramIcon"), Qt::LeftButton);
}

void TestAboutBox::DoubleClickComments(AboutDialog* box, int times)
{
    for (int i = 0; i < times; ++i)
        RealDoubleClick(Label(box, "Comments"));
}

void TestAboutBox::versionText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("1 FileDescription") << 1 << "Quenbo";
    QTest::newRow("2 FileVersion") << 2 << "1.0.0.0";
    QTest::newRow("3 InternalName") << 3 << "Quenbo";
    QTest::newRow("5 OriginalFilename") << 5 << "Quenbo";
    QTest::newRow("6 ProductVersion") << 6 << "1.0.0.0";
    QTest::newRow("7 ProductName") << 7 << "Quenbo";
    QTest::newRow("8 falls back to ProductVersion") << 8 << "1.0.0.0";
    QTest::newRow("-1 falls back to ProductVersion") << -1 << "1.0.0.0";
}

void TestAboutBox::versionText()
{
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(VersionText(number), text);
    QVERIFY(!VersionText(0).isEmpty());  // company and copyright are ours to fill
    QVERIFY(!VersionText(4).isEmpty());
}

void TestAboutBox::labelsAndCaption()
{
    AboutDialog box;
    QCOMPARE(box.windowTitle(), QStringLiteral("バージョン情報"));
    QCOMPARE(Label(&box, "Version")->text(), QStringLiteral("     Version 1.0.0.0"));
    QCOMPARE(Label(&box, "ProductName")->text(), QStringLiteral("Quenbo"));
    QCOMPARE(Label(&box, "Copyright")->text(), VersionText(4));
    QCOMPARE(Label(&box, "Comments")->text(), QStringLiteral("Quenbo"));
    auto* ok = box.findChild<QPushButton*>(QStringLiteral("OKButton"));
    QVERIFY(ok && ok->isDefault());
    box.setAttribute(Qt::WA_DontShowOnScreen);
    box.show();
    ok->click();
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

void TestAboutBox::everyLabelShowsItsWholeText_data()
{
    QTest::addColumn<QString>("settingsFile");
    QTest::newRow("short path") << QStringLiteral("/tmp/q.ini");
    QTest::newRow("long path") << QStringLiteral("/home/installer/projects/warehouse-gate-7/tools/quenbo/build/"
                                                 "src/app/quenbo.ini");
}

// The box has a fixed size: a label wider than its place is cut at its end, which
// took the last digit of the version. The settings path is shortened in its middle
// instead, and the whole path is the tooltip.
void TestAboutBox::everyLabelShowsItsWholeText()
{
    QFETCH(QString, settingsFile);
    AboutDialog box;
    box.SetSettingsFile(settingsFile);
    box.setAttribute(Qt::WA_DontShowOnScreen);
    box.show();
    for (const char* name : {"ProductName", "Version", "Copyright", "Comments", "SettingsFile"}) {
        QLabel* label = Label(&box, name);
        if (label->wordWrap())
            continue;
        const int needed = label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(needed <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1: %2 px of text in %3 px").arg(QLatin1String(name)).arg(needed)
                                .arg(label->contentsRect().width())));
    }
    QLabel* file = Label(&box, "SettingsFile");
    QCOMPARE(file->toolTip(), QDir::toNativeSeparators(settingsFile));
    QVERIFY2(file->text().startsWith(QStringLiteral("設定ファイル: ")), qPrintable(file->text()));
    QVERIFY2(file->text().endsWith(QFileInfo(settingsFile).fileName()), qPrintable(file->text()));
}

void TestAboutBox::debugGesture()
{
    auto w = MakeWindow();
    LinkConfig none;
    none.TransportKind = TransportNone;
    auto* link = new BoardLink(none, w->Memo());
    WindowTestAccess::AttachLink(*w, std::unique_ptr<BoardLink>(link));
    AboutDialog* box = WindowTestAccess::AboutBox(*w);

    m_ctrl = false;
    ClickIcon(box, 10);  // plain clicks never count
    QCOMPARE(box->IconCtrlClicks, 0);
    m_ctrl = true;
    ClickIcon(box);
    box->accept();  // closing keeps the count
    box->show();
    ClickIcon(box);
    QCOMPARE(WindowTestAccess::Log(*w).DebugDisplay, 0);
    QCOMPARE(link->TxTrace(), 0);
    ClickIcon(box);  // the third Ctrl+click
    QCOMPARE(WindowTestAccess::Log(*w).DebugDisplay, 1);
    QCOMPARE(link->TxTrace(), 1);
    QCOMPARE(link->RecTrace(), 1);
    m_ctrl = false;
    ClickIcon(box);  // later plain clicks leave it on
    QCOMPARE(WindowTestAccess::Log(*w).DebugDisplay, 1);
    QVERIFY(!ServiceMenuShown(*w));
    // From now on the link's own lines reach the memo.
    link->LinkLog(QStringLiteral("link line"));
    QCOMPARE(w->Memo()->LineCount(), 1);
}

void TestAboutBox::menuGesture()
{
    auto w = MakeWindow();  // no link yet: only the window's switch matters
    AboutDialog* box = WindowTestAccess::AboutBox(*w);
    m_ctrl = false;
    DoubleClickComments(box, 5);
    QCOMPARE(box->CommentsCtrlDblClicks, 0);
    m_ctrl = true;
    DoubleClickComments(box, 2);
    QCOMPARE(box->CommentsCtrlDblClicks, 2);  // a double-click counts once
    QVERIFY(!ServiceMenuShown(*w));
    box->reject();
    box->show();
    DoubleClickComments(box);
    QVERIFY(ServiceMenuShown(*w));
    QCOMPARE(WindowTestAccess::Log(*w).DebugDisplay, 0);  // the two switches are independent
    QVERIFY(!w->findChild<QMenu*>(QStringLiteral("MnSetting"))->menuAction()->isVisible());
}

void TestAboutBox::gesturesDoNotCross()
{
    auto w = MakeWindow();
    AboutDialog* box = WindowTestAccess::AboutBox(*w);
    m_ctrl = true;
    // Double-clicks on the icon: each is one click for the debug gesture, none for the menu.
    for (int i = 0; i < 3; ++i)
        RealDoubleClick(Label(box, "ProgramIcon"));
    QCOMPARE(box->IconCtrlClicks, 3);
    QCOMPARE(box->CommentsCtrlDblClicks, 0);
    QVERIFY(!ServiceMenuShown(*w));
    // Single clicks on the comments line count for nothing.
    const int iconClicks = box->IconCtrlClicks;
    QTest::mouseClick(Label(box, "Comments"), Qt::LeftButton);
    QTest::mouseClick(Label(box, "Comments"), Qt::LeftButton);
    QTest::mouseClick(Label(box, "Comments"), Qt::LeftButton);
    QCOMPARE(box->IconCtrlClicks, iconClicks);
    QCOMPARE(box->CommentsCtrlDblClicks, 0);
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
