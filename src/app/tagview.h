#pragma once
// The "タグ" view: the tags the reader reports, live, fed by the link's received frames
// (so it works with the debug display off). It only shows the tag model: one row per
// unique tag, sortable by any column, rows not seen for the chosen time in grey, the
// totals, and clear, pause and CSV export.
#include "tags/tagmodel.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QSpinBox;
class QTableView;
class BoardSession;

class TagView : public QWidget {
    Q_OBJECT
public:
    explicit TagView(QWidget* parent = nullptr);

    // Counts the tag reports of the session's link from now on, whichever link it
    // holds (one session at a time; attaching the same session again changes nothing).
    void Attach(BoardSession& session);
    TagModel& Model() { return m_model; }
    QTableView* Table() const { return m_table; }
    QString TotalsText() const;
    QSize sizeHint() const override { return QSize(700, 500); }

    // Asks where "CSV出力..." writes; empty: cancelled. Tests give a path.
    std::function<QString()> AskCsvFile;
    // Writes the rows shown; false with the reason on failure.
    bool ExportCsv(const QString& path, QString* error = nullptr) const;

signals:
    // "CSV出力..." wrote its file (the window says where), or could not (a box says why).
    void csvWritten(const QString& path, int rows);
    void csvFailed(const QString& path, const QString& error);

private:
    void ExportTags();
    void ShowTotals();
    void FitColumns();

    TagModel m_model;
    QPointer<BoardSession> m_session;
    QMetaObject::Connection m_feed;
    QSortFilterProxyModel* m_sorted;
    QTableView* m_table;
    QLabel* m_totals;
    QPushButton* m_clear;
    QPushButton* m_pause;
    QPushButton* m_export;
    QSpinBox* m_staleSeconds;
    QElapsedTimer m_lastFit;
    QTimer m_fitLater;
};
