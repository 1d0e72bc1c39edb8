// The two small widgets the forms are built from: the radio group (codes as item
// indexes) and the number edit (decimal or hex octets, ports, MAC bytes), which keeps
// what was typed and marks a number out of its range.
#include "widgets/numberedit.h"
#include "widgets/radiogroup.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

class TestWidgets : public QObject {
    Q_OBJECT
private slots:
    void radioGroupIndex_data();
    void radioGroupIndex();
    void radioGroupClickSignalsOnlyUserClicks();
    void radioGroupKeepsChoiceWhenItemsChange();
    void numberEditText_data();
    void numberEditText();
    void numberEditKeepsWhatWasTyped_data();
    void numberEditKeepsWhatWasTyped();
    void markedTextSurvivesTheSpinBoxsOwnRestores();
};

void TestWidgets::radioGroupIndex_data()
{
    QTest::addColumn<int>("set");
    QTest::addColumn<int>("expected");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("last") << 2 << 2;
    QTest::newRow("past the last item selects nothing") << 3 << -1;
    QTest::newRow("code 15 from a 4-bit field") << 15 << -1;
    QTest::newRow("negative") << -1 << -1;
}

void TestWidgets::radioGroupIndex()
{
    QFETCH(int, set);
    QFETCH(int, expected);
    RadioGroup g(QStringLiteral("Parity"), {QStringLiteral("なし"), QStringLiteral("奇数"), QStringLiteral("偶数")});
    g.setItemIndex(1);  // a previous choice must not survive an out-of-range code
    g.setItemIndex(set);
    QCOMPARE(g.itemIndex(), expected);
    int checked = 0;
    for (int i = 0; i < g.count(); ++i)
        checked += g.button(i)->isChecked() ? 1 : 0;
    QCOMPARE(checked, expected < 0 ? 0 : 1);
    // After "nothing", a click still selects (the group stays exclusive).
    g.button(0)->click();
    g.button(2)->click();
    QCOMPARE(g.itemIndex(), 2);
    QVERIFY(!g.button(0)->isChecked());
}

void TestWidgets::radioGroupClickSignalsOnlyUserClicks()
{
    RadioGroup g(QStringLiteral("Speed"), {QStringLiteral("Auto"), QStringLiteral("9600bps")});
    QSignalSpy clicks(&g, &RadioGroup::itemClicked);
    g.setItemIndex(1);
    QCOMPARE(clicks.count(), 0);
    g.button(0)->click();
    g.button(0)->click();  // clicking the chosen item again still reports
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(clicks.at(0).at(0).toInt(), 0);
}

void TestWidgets::radioGroupKeepsChoiceWhenItemsChange()
{
    RadioGroup g;
    g.setItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    g.setItemIndex(2);
    g.setItems({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("w")});
    QCOMPARE(g.itemIndex(), 2);
    g.setItems({QStringLiteral("x")});
    QCOMPARE(g.itemIndex(), -1);
}

void TestWidgets::numberEditText_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("octet") << false << 0 << 255 << 192 << "192";
    QTest::newRow("port") << false << 0 << 65535 << 3335 << "3335";
    QTest::newRow("MAC byte upper case, padded") << true << 2 << 255 << 0x0A << "0A";
    QTest::newRow("MAC byte FF") << true << 2 << 255 << 0xFF << "FF";
    QTest::newRow("16-bit parameter") << true << 0 << 65535 << 0xBEEF << "BEEF";
    QTest::newRow("clamped to the maximum") << false << 0 << 255 << 300 << "255";
}

void TestWidgets::numberEditText()
{
    QFETCH(bool, hex);
    QFETCH(int, digits);
    QFETCH(int, max);
    QFETCH(int, value);
    QFETCH(QString, text);
    NumberEdit e;
    e.setMaximum(max);
    e.setHexMode(hex);
    e.setHexDigits(digits);
    e.setValue(value);
    QCOMPARE(e.text(), text);
}

void TestWidgets::numberEditKeepsWhatWasTyped_data()
{
    QTest::addColumn<bool>("hex");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("value");  // the field held 12 before
    QTest::newRow("port 70000: kept, not 7000") << false << 65535 << "70000" << "70000" << true << 7000;
    QTest::newRow("port at the maximum") << false << 65535 << "65535" << "65535" << false << 65535;
    QTest::newRow("octet 256") << false << 255 << "256" << "256" << true << 25;
    QTest::newRow("octet 1000: a fourth digit is kept too") << false << 255 << "1000" << "1000" << true << 100;
    QTest::newRow("MAC byte 1FF") << true << 255 << "1FF" << "1FF" << true << 0x1F;
    QTest::newRow("MAC byte in lower case") << true << 255 << "ab" << "ab" << false << 0xAB;
    QTest::newRow("letters are not typed into a decimal field") << false << 255 << "1x2-" << "12" << false << 12;
    QTest::newRow("G is no hex digit") << true << 255 << "G7" << "7" << false << 7;
    QTest::newRow("a dot where no row takes it") << false << 255 << "10.5" << "105" << false << 105;
    QTest::newRow("emptied") << false << 255 << "" << "" << true << 12;
}

// Typed over a selected number, one key at a time as the user types: a digit that
// takes the number out of the range is kept and the field marked; value() stays the
// last number in range.
void TestWidgets::numberEditKeepsWhatWasTyped()
{
    QFETCH(bool, hex);
    QFETCH(int, max);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, marked);
    QFETCH(int, value);
    NumberEdit e;
    e.setMaximum(max);
    e.setHexMode(hex);
    e.setValue(12);
    e.selectAll();
    QTest::keyClick(&e, Qt::Key_Delete);
    QTest::keyClicks(&e, typed);
    QCOMPARE(e.text(), shown);
    QCOMPARE(e.IsMarked(), marked);
    QCOMPARE(e.value(), value);
    QCOMPARE(e.findChild<QLineEdit*>()->toolTip().isEmpty(), !marked);
}

// The spin box puts its last value back on Enter, when it loses the focus and when it
// is hidden or shown (a page of the panel switched): a marked text stays through all of
// them. A value set by the program (read from the board) replaces it and the mark.
void TestWidgets::markedTextSurvivesTheSpinBoxsOwnRestores()
{
    QWidget window;
    auto* e = new NumberEdit(&window);
    e->setMaximum(65535);
    auto* other = new QLineEdit(&window);
    QVERIFY(!e->IsMarked());  // never shown nor set: it holds 0, not an emptied text
    e->setValue(3335);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    e->setFocus();
    QTRY_VERIFY(e->hasFocus());
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("70000"));
    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(e->text(), QStringLiteral("70000"));
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(e->text(), QStringLiteral("70000"));
    e->hide();
    e->show();
    QCOMPARE(e->text(), QStringLiteral("70000"));
    QVERIFY(e->IsMarked());
    QCOMPARE(e->value(), 7000);
    QVERIFY(e->palette().color(QPalette::Base) != other->palette().color(QPalette::Base));

    e->setValue(8080);
    QCOMPARE(e->text(), QStringLiteral("8080"));
    QVERIFY(!e->IsMarked());
    QTRY_COMPARE(e->palette().color(QPalette::Base), other->palette().color(QPalette::Base));
    QVERIFY(e->findChild<QLineEdit*>()->toolTip().isEmpty());
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
