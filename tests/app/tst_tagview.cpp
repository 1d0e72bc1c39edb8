// The "タグ" view: the window's dock counts the link's tag reports with the debug
// display off, once per frame however often the link is attached; the table sorts
// counts as numbers, greys stale rows; clear, pause and CSV export.
#include "app/mainwindow.h"
#include "app/tagview.h"
#include "frame/frame.h"
#include "link/boardlink.h"
#include "support/memoryboard.h"
#include "support/recordingprompt.h"
#include "support/windowtestaccess.h"

#include <QDir>
#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a whole 'l' frame whose data is the byte 0x08, the number of id bytes, then the id
// itself. "AA" gives the data 08 01 AA, and "E2801160AA01" gives 08 06 followed by its six bytes.
// The leading 8 comes back in the type column that exportCsv() checks.
QByteArray Uii(const char* hex)
{
    const QByteArray uii = QByteArray::fromHex(hex);
    return *BuildFrame(0x00, 'l', QByteArray("\x08", 1) + char(uii.size()) + uii);
}

// Looks through all descendants for an exact label match and gives nullptr when there is none. The
// tests click the result at once, so the labels they pass must equal the view's, down to the three
// dots in "CSV出力...".
QPushButton* Button(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Takes the text after the last line feed of the log widget, so a log that ended in a line feed
// would give an empty string here.
QString LastLogLine(MainWindow& w)
{
    return w.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText().split(QLatin1Char('\n')).last();
}

// Reads the table's own model rather than TagView::Model(), so the cells come back in the order on
// screen, after sorting.
QStringList Column(const QTableView* table, int column)
{
    QStringList cells;
    for (int r = 0; r < table->model()->rowCount(); ++r)
        cells << table->model()->index(r, column).data().toString();
    return cells;
}

// Counts how often the view measures a cell's text.
class CountingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++measured;
        return QStyledItemDelegate::sizeHint(option, index);
    }
    // Mutable because sizeHint() is const. The test sets it back to 0 once the first layout is
    // done, so that only later measuring counts.
    mutable int measured = 0;
};

}  // namespace

class TestTagView : public QObject {
    Q_OBJECT

private:
    // Holds the ini file of the window tests and the exported CSV files. Its own path also serves
    // as an export target that cannot be opened for writing, because it is a folder.
    QTemporaryDir m_dir;
    // The time greysStaleRows() hands to the model. It moves only when the test adds to it, so a
    // row's age does not depend on how fast the test runs.
    qint64 m_now = 1797393600000;

    // Puts frames straight into the model without a link. It does not publish, so tests that go on
    // to look at the table call Publish() first. A failing QVERIFY here records the failure but
    // returns only from this helper, not from the calling test.
    void Feed(TagView& view, const char* uii, int times)
    {
        for (int k = 0; k < times; ++k)
            QVERIFY(view.Model().AddFrame(Uii(uii)));
    }

private slots:
    void windowDockCountsTheLinksReports()
    {
        StartOptions o;
        o.IniPath = m_dir.filePath(QStringLiteral("q.ini"));
        MainWindow w(o);
        RecordingPrompt prompt;
        MemoryBoard board;
        board.Answering = false;
        // The link is already open when the window gets it. Ownership moves with std::move, so the
        // local pointer is empty after AttachLink().
        auto link = std::make_unique<BoardLink>(board.TakeLinkEnd(), LinkOptions{}, w.Memo());
        link->OpenLink();
        WindowTestAccess::AttachLink(w, std::move(link));
        QVERIFY(w.findChild<QDockWidget*>(QStringLiteral("TagDock")));
        QVERIFY(w.findChild<QAction*>(QStringLiteral("MnTagView")));
        TagView* view = w.findChild<TagView*>(QStringLiteral("TagView"));
        QVERIFY(view);
        QCOMPARE(WindowTestAccess::Log(w).DebugDisplay, 0);
        // All four frames arrive as one block of bytes. The two equal UII frames are two reads of
        // one tag, and the 'I' and '0' frames together add one read and one tag: 3 reads, 2
        // unique.
        board.Send(Uii("E2801160AA01") + *BuildFrame(0, 'I', QByteArray::fromHex("000102030405060708"))
                   + *BuildFrame(0, '0', QByteArray::fromHex("01")) + Uii("E2801160AA01"));
        QTRY_COMPARE(view->Model().Counted().Reads(), 3);
        // QTRY_COMPARE is content the moment the count reaches 3. The extra wait gives a second
        // count of the same frames time to arrive, which the repeated check would then catch.
        QTest::qWait(50);
        QCOMPARE(view->Model().Counted().Reads(), 3);
        QCOMPARE(view->Model().Counted().Unique(), 2);
        // Nothing here calls Publish(), so the rows appear some time after the counts and the
        // check has to retry.
        QTRY_COMPARE(view->Table()->model()->rowCount(), 2);
        QVERIFY2(view->TotalsText().startsWith(QStringLiteral("タグ: 2 種類　読取: 3 回")), qPrintable(view->TotalsText()));
    }

    // The dock starts hidden (the window fits a small screen) and opens by itself at the
    // first tag the reader reports; "表示" → "タグ" shows and hides it, and once the
    // user hid it, later tags leave it hidden.
    void dockOpensAtTheFirstTag()
    {
        StartOptions o;
        o.IniPath = m_dir.filePath(QStringLiteral("q.ini"));
        MainWindow w(o);
        WindowTestAccess::ConnectOnFirstShow(w) = false;
        RecordingPrompt prompt;
        MemoryBoard board;
        board.Answering = false;
        WindowTestAccess::AttachLink(w, board.OpenLink(w.Memo()));
        // A child widget counts as visible only when its window is shown too. With a hidden
        // window, the checks below that the dock is not visible would pass whatever the dock's own
        // state.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* dock = w.findChild<QDockWidget*>(QStringLiteral("TagDock"));
        auto* viewMenu = w.findChild<QMenu*>(QStringLiteral("MnView"));
        QVERIFY(dock && viewMenu);
        QCOMPARE(viewMenu->title(), QStringLiteral("表示(&V)"));
        QVERIFY(w.menuBar()->actions().contains(viewMenu->menuAction()));
        QAction* toggle = w.findChild<QAction*>(QStringLiteral("MnTagView"));
        QCOMPARE(viewMenu->actions(), QList<QAction*>{toggle});
        QVERIFY(!w.menuBar()->actions().contains(toggle));  // no longer a bare menu-bar entry
        QCOMPARE(toggle->text(), QStringLiteral("タグ"));
        QVERIFY(toggle->isCheckable());
        QVERIFY(!dock->isVisible());
        QVERIFY(!toggle->isChecked());
        const int width = w.width();

        board.Send(Uii("E2801160AA01"));
        QTRY_VERIFY(dock->isVisible());
        QVERIFY(toggle->isChecked());
        QVERIFY(w.width() >= width);  // wider by the dock as far as the screen allows
        QVERIFY(w.centralWidget()->width() > 0);

        // Stands for the user hiding the dock through the menu, which must win over the automatic
        // opening from here on.
        toggle->trigger();
        QVERIFY(!dock->isVisible());
        TagView* view = w.findChild<TagView*>(QStringLiteral("TagView"));
        // With the counts emptied, the next report is a first tag again, the very case that opened
        // the dock before. It also makes the expected read count below exactly 1.
        view->Model().Clear();
        board.Send(Uii("E2801160AA02"));
        QTRY_COMPARE(view->Model().Counted().Reads(), 1);
        // That something does not happen cannot be polled for, so the test gives a late opening 50
        // ms to show itself.
        QTest::qWait(50);
        QVERIFY(!dock->isVisible());
        toggle->trigger();
        QVERIFY(dock->isVisible());
    }

    // "CSV出力..." in the window says where it wrote: a log line and the status bar.
    void csvExportSaysWhereItWrote()
    {
        StartOptions o;
        o.IniPath = m_dir.filePath(QStringLiteral("q.ini"));
        MainWindow w(o);
        RecordingPrompt prompt;
        TagView* view = w.findChild<TagView*>(QStringLiteral("TagView"));
        // Three reads of two tags: the log line expected below says 2 rows, since the export
        // writes a row per tag and not per read.
        Feed(*view, "E2801160AA01", 2);
        Feed(*view, "E2801160AA02", 1);
        view->Model().Publish();
        QString target = m_dir.filePath(QStringLiteral("where.csv"));
        // Replaces the question for a file name, so no dialog opens. The lambda captures target by
        // reference, so assigning a new path later redirects the next export without setting the
        // callback again.
        view->AskCsvFile = [&target] { return target; };
        Button(view, QStringLiteral("CSV出力..."))->click();
        const QString shown = QDir::toNativeSeparators(target);
        QCOMPARE(LastLogLine(w), QStringLiteral("OK: CSV出力: 2 行を %1 に書き込みました").arg(shown));
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("OK: CSV出力: %1").arg(shown));
        QVERIFY(prompt.boxes.isEmpty());

        target = m_dir.path();  // a folder: the box says why, the log and status say where
        Button(view, QStringLiteral("CSV出力..."))->click();
        QCOMPARE(prompt.boxes.size(), 1);
        // Only the start is compared, because the reason for the failure follows the path. The
        // status bar text carries no reason and is compared whole.
        QVERIFY(LastLogLine(w).startsWith(QStringLiteral("NG: CSV出力: %1: ").arg(QDir::toNativeSeparators(target))));
        QCOMPARE(w.statusBar()->currentMessage(), QStringLiteral("NG: CSV出力: %1").arg(QDir::toNativeSeparators(target)));
    }

    // Counts sort as numbers (10 above 9), whichever column was sorted before.
    void sortsByNumbers()
    {
        TagView view;
        Feed(view, "AA", 9);
        Feed(view, "BB", 10);
        Feed(view, "CC", 1);
        view.Model().Publish();
        // Sorted as text, the descending counts would run 9, 10, 1 and give AA, BB, CC. As numbers
        // they run 10, 9, 1 and give BB, AA, CC.
        view.Table()->sortByColumn(TagModel::CountColumn, Qt::DescendingOrder);
        QCOMPARE(Column(view.Table(), TagModel::IdColumn), (QStringList{"BB", "AA", "CC"}));
        view.Table()->sortByColumn(TagModel::IdColumn, Qt::AscendingOrder);
        QCOMPARE(Column(view.Table(), TagModel::IdColumn), (QStringList{"AA", "BB", "CC"}));
    }

    // Updates of known tags do not measure the cells again (at ten updates a second over
    // hundreds of rows that was most of the view's time); a new tag does.
    void updatesDoNotRefitColumns()
    {
        TagView view;
        // The table is the parent and deletes the delegate; setItemDelegate() itself takes no
        // ownership.
        auto* delegate = new CountingDelegate(view.Table());
        view.Table()->setItemDelegate(delegate);
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Makes the ids e2800000 to e2800031, as 49 is 0x31. The temporary byte array lives until
        // the Feed() call ends, so its constData() stays valid for that long.
        for (int k = 0; k < 50; ++k)
            Feed(view, QByteArray::number(0xE2800000 + k, 16).constData(), 1);
        view.Model().Publish();
        // Lets layout work that was put off to the event loop finish before the counter is reset;
        // otherwise it would be charged to the updates below.
        QTest::qWait(20);
        delegate->measured = 0;
        // Both ids are among the fifty already shown (k = 1 and k = 49), so each round changes
        // counts without adding a row. e28000ff further down lies outside that range and does add
        // one.
        for (int round = 0; round < 3; ++round) {
            Feed(view, "e2800001", 1);
            Feed(view, "e2800031", 1);
            view.Model().Publish();
            QTest::qWait(20);
        }
        QCOMPARE(delegate->measured, 0);
        Feed(view, "e28000ff", 1);
        view.Model().Publish();
        QTRY_VERIFY(delegate->measured > 0);
    }

    void greysStaleRows()
    {
        TagView view;
        // Set before the first Feed(), so that the time noted for AA already comes from m_now.
        view.Model().SetClock([this] { return m_now; });
        Feed(view, "AA", 1);
        m_now += 6000;
        Feed(view, "BB", 1);
        view.Model().Publish();
        // Fixes which row is which: AA, 6000 behind the clock, is row 0 and BB, just read, is row
        // 1. A valid foreground marks the grey row; an invalid one leaves the default colour.
        view.Table()->sortByColumn(TagModel::IdColumn, Qt::AscendingOrder);
        const QAbstractItemModel* shown = view.Table()->model();
        QVERIFY(shown->index(0, 0).data(Qt::ForegroundRole).isValid());
        QVERIFY(!shown->index(1, 0).data(Qt::ForegroundRole).isValid());
    }

    // Paused, the table and its totals stand still, and the line above says that the
    // reads are still counted, with their live total.
    void clearAndPause()
    {
        TagView view;
        Feed(view, "AA", 2);
        view.Model().Publish();
        auto* totals = view.findChild<QLabel*>(QStringLiteral("TagTotals"));
        Button(&view, QStringLiteral("一時停止"))->click();
        QVERIFY2(totals->text().endsWith(QStringLiteral("一時停止中（計数は継続: 1 種類　2 回）")), qPrintable(totals->text()));
        // The live total becomes 2 tags and 4 reads (AA 2 + 1, BB 1), while the table and the
        // first part of the label stay at 1 tag and 2 reads despite the Publish().
        Feed(view, "BB", 1);
        Feed(view, "AA", 1);
        view.Model().Publish();
        QCOMPARE(view.Table()->model()->rowCount(), 1);
        QTRY_VERIFY2(totals->text().endsWith(QStringLiteral("一時停止中（計数は継続: 2 種類　4 回）")), qPrintable(totals->text()));
        QVERIFY(totals->text().startsWith(QStringLiteral("タグ: 1 種類　読取: 2 回")));
        // The second press resumes. The checks that follow do not retry, so the label and the rows
        // must catch up within the click itself.
        Button(&view, QStringLiteral("一時停止"))->click();
        QVERIFY2(totals->text().startsWith(QStringLiteral("タグ: 2 種類　読取: 4 回")), qPrintable(totals->text()));
        QVERIFY(!totals->text().contains(QStringLiteral("一時停止中")));
        QCOMPARE(view.Table()->model()->rowCount(), 2);
        // Clearing has to empty both the table and the counts behind it, without a Publish() in
        // between.
        Button(&view, QStringLiteral("クリア"))->click();
        QCOMPARE(view.Table()->model()->rowCount(), 0);
        QCOMPARE(view.Model().Counted().Reads(), 0);
    }

    void exportCsv()
    {
        // Handed to nobody, yet it collects the boxes the view raises, so it must exist before the
        // first export.
        RecordingPrompt prompt;
        TagView view;
        Feed(view, "E2801160AA01", 2);
        view.Model().Publish();
        QString target = m_dir.filePath(QStringLiteral("tags.csv"));
        view.AskCsvFile = [&target] { return target; };
        Button(&view, QStringLiteral("CSV出力..."))->click();
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Splitting at the line feed leaves the carriage return on each line, so the header check
        // also pins the CRLF line end.
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.value(0), QByteArray("kind,type,id,tid,count,firstSeen,lastSeen,readsPerSecond\r"));
        // The empty field is the tid, and 2 is the count from Feed(). The times and the rate after
        // it change from run to run and are left out. value(1) gives an empty array, not an
        // assertion, if the row is absent.
        QVERIFY2(lines.value(1).startsWith("uii,8,E2801160AA01,,2,"), lines.value(1).constData());
        QVERIFY(prompt.boxes.isEmpty());

        target = m_dir.path();  // a folder: the export fails with a box
        Button(&view, QStringLiteral("CSV出力..."))->click();
        QCOMPARE(prompt.boxes.size(), 1);
        QCOMPARE(prompt.boxes[0].kind, UserPrompt::Kind::Error);
        // The box is expected to show the path with the separators as given, whereas the log and
        // the status bar in csvExportSaysWhereItWrote() use the native ones.
        QVERIFY(prompt.boxes[0].text.startsWith(QStringLiteral("NG: ") + target));
    }
};

QTEST_MAIN(TestTagView)
#include "tst_tagview.moc"
