// The two small widgets the forms are built from: the radio group (codes as item
// indexes) and the number edit (decimal or hex octets, ports, MAC bytes).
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
    void numberEditTypedHexIsBounded();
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

void TestWidgets::numberEditTypedHexIsBounded()
{
    NumberEdit e;
    e.setRange(0, 255);
    e.setHexMode(true);
    e.setHexDigits(2);
    e.setValue(0x12);
    e.selectAll();
    QTest::keyClicks(&e, QStringLiteral("1FF"));  // the third digit would exceed FF
    e.interpretText();
    QCOMPARE(e.value(), 0x1F);
    e.selectAll();
    QTest::keyClicks(&e, QStringLiteral("xz"));
    e.interpretText();
    QCOMPARE(e.value(), 0x1F);
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
