// The "タグ" view of the main window: a dock at its right, fed by the
// session's link whichever way it was made (the connection, or a test's).
#include "app/mainwindow.h"
#include "app/tagview.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

#include <algorithm>

void MainWindow::SetupTagView()
{
    auto* dock = new QDockWidget(QStringLiteral("タグ"), this);
    dock->setObjectName(QStringLiteral("TagDock"));
    TagPanel = new TagView(dock);
    TagPanel->setObjectName(QStringLiteral("TagView"));
    dock->setWidget(TagPanel);
    // Beside the configuration: the panels keep their size.
    addDockWidget(Qt::RightDockWidgetArea, dock);
    // Wider by the dock, as far as the screen allows; still centred where the window
    // was placed, never off the screen's left edge.
    int added = TagPanel->sizeHint().width();
    int left = x() - added / 2;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        added = std::clamp(room.width() - width(), 0, added);
        left = std::max(x() - added / 2, room.left());
    }
    resize(width() + added, height());
    move(left, y());
    // The menu bar's "タグ" shows and hides it.
    QAction* toggle = dock->toggleViewAction();
    toggle->setObjectName(QStringLiteral("MnTagView"));
    menuBar()->addAction(toggle);
}

void MainWindow::AttachTagView()
{
    if (TagPanel)
        TagPanel->Attach(Session);
}
