// The real boxes behind UserPrompt: each kind gets its icon and its single button.
// The box is closed from a timer, the way a user would close it.
#include "app/widgetprompt.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// The prompt calls block until their box is closed, so each test starts a zero-delay timer first.
// Its callback runs inside the box's own event loop, finds the box as the active modal widget,
// records what it shows and closes it. The blocked call then returns and the test checks the
// records.
class TestWidgetPrompt : public QObject {
    Q_OBJECT
private slots:
    void messageKinds_data();
    void messageKinds();
    void inputTextAnswersOrDefaults();
    void askAnswersYesOrNo_data();
    void askAnswersYesOrNo();
};

// The enum values travel as int, which needs no metatype registration, and are cast back in
// messageKinds(). "buttons" is what the caller asks for, "button" the one QMessageBox button that
// must appear.
void TestWidgetPrompt::messageKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("button");
    QTest::newRow("error") << int(UserPrompt::Kind::Error) << int(UserPrompt::Buttons::Ok) << int(QMessageBox::Critical)
                           << int(QMessageBox::Ok);
    QTest::newRow("information") << int(UserPrompt::Kind::Information) << int(UserPrompt::Buttons::Ok)
                                 << int(QMessageBox::Information) << int(QMessageBox::Ok);
    QTest::newRow("confirmation with Yes") << int(UserPrompt::Kind::Confirmation) << int(UserPrompt::Buttons::Yes)
                                           << int(QMessageBox::Question) << int(QMessageBox::Yes);
    QTest::newRow("plain") << int(UserPrompt::Kind::Plain) << int(UserPrompt::Buttons::Ok) << int(QMessageBox::NoIcon)
                           << int(QMessageBox::Ok);
}

void TestWidgetPrompt::messageKinds()
{
    QFETCH(int, kind);
    QFETCH(int, buttons);
    QFETCH(int, icon);
    QFETCH(int, button);
    WidgetPrompt prompt;
    // -1 means that no box was seen. 0 would not do, because QMessageBox::NoIcon is 0 and is the
    // expected icon of the "plain" row.
    int seenIcon = -1, seenButtons = -1;
    QString seenText, seenCaption;
    // A failed check inside the callback would only end the callback, so the callback
    // records what it found and the test checks it once the box has returned.
    bool boxShown = false;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        boxShown = box != nullptr;
        if (!box)
            return;
        // Everything is read before the click, since the click ends the box and it may be gone
        // afterwards.
        seenIcon = box->icon();
        seenButtons = int(box->standardButtons());
        seenText = box->text();
        seenCaption = box->windowTitle();
        box->button(QMessageBox::StandardButton(button))->click();
    });
    prompt.Message(UserPrompt::Kind(kind), UserPrompt::Buttons(buttons), QStringLiteral("Quenbo"),
                   QStringLiteral("COMポートのオープンに失敗しました\r\n接続を確認後、再度実行してください"));
    QVERIFY(boxShown);
    QCOMPARE(seenIcon, icon);
    QCOMPARE(seenButtons, button);  // exactly one button
    QCOMPARE(seenCaption, QStringLiteral("Quenbo"));
    // Only the part before the line break is compared, so the test does not settle how the box
    // holds "\r\n".
    QVERIFY(seenText.startsWith(QStringLiteral("COMポートのオープンに失敗しました")));
}

void TestWidgetPrompt::inputTextAnswersOrDefaults()
{
    WidgetPrompt prompt;
    // It runs on over both dialogs, 1 and then 2. Without it the second half could pass with no
    // dialog at all, as the default would come back just the same.
    int dialogsShown = 0;  // counted in the callbacks, checked after each box returned
    QTimer::singleShot(0, this, [&] {
        auto* dlg = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        dialogsShown += dlg ? 1 : 0;
        if (!dlg)
            return;
        dlg->setTextValue(QStringLiteral("HELLO"));
        dlg->accept();
    });
    QCOMPARE(prompt.InputText(QStringLiteral("文字列の入力"), QStringLiteral("ASCII文字を入力してください"), QString()),
             QStringLiteral("HELLO"));
    QCOMPARE(dialogsShown, 1);
    // Started only after the first call has returned; an earlier start would let it fire inside
    // the first dialog.
    QTimer::singleShot(0, this, [&] {
        auto* dlg = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        dialogsShown += dlg ? 1 : 0;
        if (!dlg)
            return;
        // The text is changed before the cancel, so getting "default" back shows that cancelling
        // discards what was typed.
        dlg->setTextValue(QStringLiteral("typed then cancelled"));
        dlg->reject();
    });
    QCOMPARE(prompt.InputText(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("default")),
             QStringLiteral("default"));
    QCOMPARE(dialogsShown, 2);
}

void TestWidgetPrompt::askAnswersYesOrNo_data()
{
    QTest::addColumn<int>("button");  // what the user presses; -1: Esc
    QTest::addColumn<bool>("answer");
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
    QTest::newRow("Esc: No") << -1 << false;
}

void TestWidgetPrompt::askAnswersYesOrNo()
{
    QFETCH(int, button);
    QFETCH(bool, answer);
    WidgetPrompt prompt;
    // Both stay at -1 if no message box appears, and the comparisons at the end then fail.
    int seenButtons = -1, seenDefault = -1;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seenButtons = int(box->standardButtons());
        // A box without a default button gives 0, which differs from QMessageBox::No and so fails
        // the last check.
        seenDefault = box->defaultButton() ? int(box->standardButton(box->defaultButton())) : 0;
        // Esc has no button value of its own, so the -1 row sends a real key press. QMessageBox
        // maps Esc to its only button with the No role, hence the expected answer false.
        if (button < 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::StandardButton(button))->click();
    });
    QCOMPARE(prompt.Ask(QStringLiteral("Quenbo"), QStringLiteral("読み込みますか？")), answer);
    // Compares the whole set of buttons, so an additional one such as Cancel would fail as well.
    QCOMPARE(seenButtons, int(QMessageBox::Yes | QMessageBox::No));
    // Enter alone never loads anything.
    QCOMPARE(seenDefault, int(QMessageBox::No));
}

QTEST_MAIN(TestWidgetPrompt)
#include "tst_widgetprompt.moc"
