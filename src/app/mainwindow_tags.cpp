// The "タグ" view of the main window: a dock at its right, fed by the
// session's link whichever way it was made (the connection, or a test's). It starts hidden,
// so the window fits a small laptop screen, and opens by itself when the reader
// reports its first tag; "表示" → "タグ" shows and hides it.
#include "app/mainwindow.h"
#include "app/tagview.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

namespace {

// Shows the dock and makes the window wider by it, as far as the screen allows, so the
// panels keep their width; still centred where it was, and on the screen.
void ShowDockWider(QMainWindow& window, QDockWidget& dock)
{
    const int widthBefore = window.width();
    const int leftBefore = window.x();
    dock.show();
    if (dock.isFloating() || !window.isVisible() || window.isMaximized() || window.isFullScreen())
        return;
    // Showing the dock may have widened the window to its new minimum already.
    int width = std::max(widthBefore + dock.widget()->sizeHint().width(), window.width());
    int left = leftBefore - (width - widthBefore) / 2;
    if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        const int frame = window.frameGeometry().width() - window.width();
        width = std::max(std::min(width, room.width() - frame), window.width());
        left = std::max(std::min(left, room.right() + 1 - width - frame), room.left());
    }
    window.resize(width, window.height());
    window.move(left, window.y());
}

}  // namespace

void MainWindow::SetupTagView()
{
    auto* dock = new QDockWidget(QStringLiteral("タグ"), this);
    dock->setObjectName(QStringLiteral("TagDock"));
    m_tagPanel = new TagView(dock);
    m_tagPanel->setObjectName(QStringLiteral("TagView"));
    dock->setWidget(m_tagPanel);
    // Beside the configuration: the panels keep their size.
    addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();

    // The menu's own item rather than the dock's toggle action: showing the dock from
    // it widens the window, which needs the width from before.
    auto* toggle = new QAction(QStringLiteral("タグ"), this);
    toggle->setObjectName(QStringLiteral("MnTagView"));
    toggle->setCheckable(true);
    toggle->setStatusTip(QStringLiteral("読み取ったタグの一覧を表示します"));
    auto* viewMenu = new QMenu(QStringLiteral("表示(&V)"), this);
    viewMenu->setObjectName(QStringLiteral("MnView"));
    viewMenu->addAction(toggle);
    menuBar()->insertMenu(ui->MnSetting->menuAction(), viewMenu);
    connect(toggle, &QAction::triggered, this, [this, dock](bool on) {
        m_tagDockChosen = true;
        if (on)
            ShowDockWider(*this, *dock);
        else
            dock->hide();
    });
    // Closed with its own button, or shown by the first tag: the item follows.
    connect(dock, &QDockWidget::visibilityChanged, toggle, [dock, toggle] { toggle->setChecked(!dock->isHidden()); });

    // The first tag report opens it, unless the user has shown or hidden it already.
    connect(&m_tagPanel->Model(), &TagModel::countingStarted, this, [this, dock] {
        if (m_tagDockChosen || !dock->isHidden())
            return;
        m_tagDockChosen = true;
        ShowDockWider(*this, *dock);
    });

    // Where the CSV went: the log keeps it, the status bar says it now.
    connect(m_tagPanel, &TagView::csvWritten, this, [this](const QString& path, int rows) {
        const QString shown = QDir::toNativeSeparators(path);
        WriteLogAlways(QStringLiteral("OK: CSV出力: %1 行を %2 に書き込みました").arg(rows).arg(shown));
        SetStatusText(QStringLiteral("OK: CSV出力: %1").arg(shown));
    });
    connect(m_tagPanel, &TagView::csvFailed, this, [this](const QString& path, const QString& error) {
        const QString shown = QDir::toNativeSeparators(path);
        WriteLogAlways(QStringLiteral("NG: CSV出力: %1: %2").arg(shown, error));
        SetStatusText(QStringLiteral("NG: CSV出力: %1").arg(shown));
    });
}

void MainWindow::AttachTagView()
{
    if (m_tagPanel)
        m_tagPanel->Attach(m_session);
}
