// The "タグ" view of the main window: a dock at its right, fed by the
// window's link whichever way it was made (detection or AttachLink). It starts hidden,
// so the window fits a small laptop screen, and opens by itself when the reader
// reports its first tag; "表示" → "タグ" shows and hides it.
#include "app/mainwindow.h"
#include "app/tagview.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

namespace {

// Wider by the dock, as far as the screen allows, so the panels keep their width;
// still centred where the window was, never off the screen's left edge.
void WidenForDock(QMainWindow& window, const QDockWidget& dock)
{
    if (dock.isFloating() || window.isMaximized() || window.isFullScreen())
        return;
    int added = dock.widget()->sizeHint().width();
    int left = window.x() - added / 2;
    if (const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        const int frame = window.frameGeometry().width() - window.width();
        added = std::clamp(room.width() - frame - window.width(), 0, added);
        left = std::max(window.x() - added / 2, room.left());
    }
    window.resize(window.width() + added, window.height());
    window.move(left, window.y());
}

}  // namespace

void MainWindow::SetupTagView()
{
    auto* dock = new QDockWidget(QStringLiteral("タグ"), this);
    dock->setObjectName(QStringLiteral("TagDock"));
    TagPanel = new TagView(dock);
    TagPanel->setObjectName(QStringLiteral("TagView"));
    dock->setWidget(TagPanel);
    // Beside the configuration: the panels keep their size.
    addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();

    QAction* toggle = dock->toggleViewAction();
    toggle->setObjectName(QStringLiteral("MnTagView"));
    toggle->setStatusTip(QStringLiteral("読み取ったタグの一覧を表示します"));
    auto* viewMenu = new QMenu(QStringLiteral("表示(&V)"), this);
    viewMenu->setObjectName(QStringLiteral("MnView"));
    viewMenu->addAction(toggle);
    menuBar()->insertMenu(ui->MnSetting->menuAction(), viewMenu);
    // Shown from the menu, the window grows by it; only a visible window has a place
    // to grow from.
    connect(toggle, &QAction::triggered, this, [this, dock](bool on) {
        if (on && isVisible())
            WidenForDock(*this, *dock);
    });

    // The first tag report opens it, unless the user has shown or hidden it already.
    connect(&TagPanel->Model(), &TagModel::countingStarted, this, [this, dock] {
        if (m_tagDockChosen || dock->isVisible())
            return;
        m_tagDockChosen = true;
        dock->show();
        if (isVisible())
            WidenForDock(*this, *dock);
    });
    connect(toggle, &QAction::triggered, this, [this] { m_tagDockChosen = true; });

    // Where the CSV went: the log keeps it, the status bar says it now.
    connect(TagPanel, &TagView::csvWritten, this, [this](const QString& path, int rows) {
        const QString shown = QDir::toNativeSeparators(path);
        WriteLogAlways(QStringLiteral("OK: CSV出力: %1 行を %2 に書き込みました").arg(rows).arg(shown));
        SetStatusText(QStringLiteral("OK: CSV出力: %1").arg(shown));
    });
    connect(TagPanel, &TagView::csvFailed, this, [this](const QString& path, const QString& error) {
        const QString shown = QDir::toNativeSeparators(path);
        WriteLogAlways(QStringLiteral("NG: CSV出力: %1: %2").arg(shown, error));
        SetStatusText(QStringLiteral("NG: CSV出力: %1").arg(shown));
    });
}

void MainWindow::AttachTagView(BoardLink* link)
{
    if (TagPanel && link)
        TagPanel->Attach(link);
}
