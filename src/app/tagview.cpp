#include "app/tagview.h"

#include "board/boardsession.h"
#include "link/userprompt.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Sorts by the model's numbers (counts and times, not their texts) and greys the rows
// the model marks stale.
class SortedTags : public QSortFilterProxyModel {
public:
    SortedTags(QObject* parent, QColor stale) : QSortFilterProxyModel(parent), m_stale(stale) {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::ForegroundRole && QSortFilterProxyModel::data(index, TagModel::StaleRole).toBool())
            return m_stale;
        return QSortFilterProxyModel::data(index, role);
    }

private:
    QColor m_stale;
};

}  // namespace

TagView::TagView(QWidget* parent) : QWidget(parent)
{
    m_sorted = new SortedTags(this, palette().color(QPalette::Disabled, QPalette::Text));
    m_sorted->setSourceModel(&m_model);
    m_sorted->setSortRole(TagModel::SortRole);
    m_sorted->setDynamicSortFilter(true);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("TagTable"));
    m_table->setModel(m_sorted);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(TagModel::LastSeenColumn, Qt::DescendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    // Columns fit their contents when new tags arrive (FitColumns), not on every update:
    // fitting measures every row's text, which at ten updates a second was most of the
    // view's cost.
    m_table->horizontalHeader()->setStretchLastSection(true);

    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("TagTotals"));
    m_clear = new QPushButton(QStringLiteral("クリア"), this);
    m_pause = new QPushButton(QStringLiteral("一時停止"), this);
    m_pause->setCheckable(true);
    m_export = new QPushButton(QStringLiteral("CSV出力..."), this);
    m_staleSeconds = new QSpinBox(this);
    m_staleSeconds->setRange(1, 3600);
    m_staleSeconds->setValue(int(m_model.StaleAfterMs() / 1000));
    m_staleSeconds->setPrefix(QStringLiteral("灰色表示: "));
    m_staleSeconds->setSuffix(QStringLiteral(" 秒"));
    m_staleSeconds->setToolTip(QStringLiteral("この時間読まれていないタグを灰色で表示します"));

    // Narrow enough to sit beside the panels on a 1024-pixel screen: the totals wrap,
    // the greying time sits beside them, the buttons get a row of their own.
    m_totals->setWordWrap(true);
    auto* top = new QHBoxLayout;
    top->addWidget(m_totals, 1);
    top->addWidget(m_staleSeconds, 0, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_clear);
    buttons->addWidget(m_pause);
    buttons->addWidget(m_export);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(m_table);
    layout->addLayout(buttons);

    connect(m_clear, &QPushButton::clicked, this, [this] { m_model.Clear(); });
    connect(m_pause, &QPushButton::toggled, this, [this](bool on) {
        m_model.SetPaused(on);
        ShowTotals();
    });
    connect(m_export, &QPushButton::clicked, this, &TagView::ExportTags);
    connect(m_staleSeconds, &QSpinBox::valueChanged, this, [this](int s) { m_model.SetStaleAfterMs(qint64(s) * 1000); });
    connect(&m_model, &TagModel::published, this, &TagView::ShowTotals);
    connect(&m_model, &TagModel::countedWhilePaused, this, &TagView::ShowTotals);
    m_fitLater.setSingleShot(true);
    connect(&m_fitLater, &QTimer::timeout, this, &TagView::FitColumns);
    connect(&m_model, &TagModel::rowsInserted, this, &TagView::FitColumns);
    connect(&m_model, &TagModel::modelReset, this, &TagView::FitColumns);
    ShowTotals();
}

void TagView::Attach(BoardSession& session)
{
    // Only well-formed tag reports ('l', 'I') are read from a frame; a frame received
    // while a password answer was due is never one of them.
    if (&session == m_session)
        return;
    disconnect(m_feed);
    m_session = &session;
    m_feed = connect(&session, &BoardSession::FrameReceived, this,
                     [this](const QByteArray& frame, bool) { m_model.AddFrame(frame); });
}

QString TagView::TotalsText() const
{
    const TagTotals t = m_model.ShownTotals();
    QString text = QStringLiteral("タグ: %1 種類　読取: %2 回　%3 回/秒").arg(t.Unique).arg(t.Reads).arg(t.ReadsPerSecond, 0, 'f', 1);
    if (t.DroppedRows > 0)
        text += QStringLiteral("　(古い %1 行を削除)").arg(t.DroppedRows);
    // Paused, the table and the totals above stand still while the reads are still
    // counted: the live count beside them shows that nothing is lost.
    if (m_model.IsPaused())
        text += QStringLiteral("\n一時停止中（計数は継続: %1 種類　%2 回）")
                    .arg(m_model.Counted().Unique())
                    .arg(m_model.Counted().Reads());
    return text;
}

void TagView::ShowTotals() { m_totals->setText(TotalsText()); }

// At most once a second: a reader in a doorway brings new tags (and, at the row cap,
// drops old ones) with nearly every update.
void TagView::FitColumns()
{
    constexpr qint64 MinIntervalMs = 1000;
    if (m_lastFit.isValid() && m_lastFit.elapsed() < MinIntervalMs) {
        if (!m_fitLater.isActive())
            m_fitLater.start(int(MinIntervalMs - m_lastFit.elapsed()));
        return;
    }
    m_table->resizeColumnsToContents();
    m_lastFit.start();
}

bool TagView::ExportCsv(const QString& path, QString* error) const
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && m_model.WriteCsv(file) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

void TagView::ExportTags()
{
    const QString path = AskCsvFile ? AskCsvFile()
                                    : QFileDialog::getSaveFileName(this, QStringLiteral("CSV出力"), QStringLiteral("tags.csv"),
                                                                   QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    QString error;
    if (ExportCsv(path, &error)) {
        emit csvWritten(path, m_model.rowCount());
        return;
    }
    emit csvFailed(path, error);
    UserPrompt::Current().Message(UserPrompt::Kind::Error, UserPrompt::Buttons::Ok, QStringLiteral("CSV出力"),
                                  QStringLiteral("NG: %1\n%2").arg(path, error));
}
