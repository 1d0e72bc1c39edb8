#include "app/aboutbox.h"
#include "app/programicon.h"
#include "app/versioninfo.h"
#include "ui_aboutbox.h"

#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(sizeHint().expandedTo(QSize(298, 218)));

    QFont fixed(QStringLiteral("IPAGothic"), 12);
    fixed.setFamilies({QStringLiteral("IPAGothic"), QStringLiteral("MS Gothic"), QStringLiteral("Monospace")});
    fixed.setStyleHint(QFont::Monospace);
    for (QLabel* l : {ui->ProductName, ui->Version, ui->Copyright}) {
        l->setFont(fixed);
        l->setStyleSheet(QStringLiteral("color: blue;"));
    }
    ui->Comments->setStyleSheet(QStringLiteral("color: lime;"));
    ui->ProgramIcon->setPixmap(ProgramIconPixmap(32));

    ui->Version->setText(QStringLiteral("     Version ") + VersionText(2));
    ui->ProductName->setText(VersionText(7));
    ui->Copyright->setText(VersionText(4));
    ui->Comments->setText(VersionText(1));

    CtrlDown = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
    ui->ProgramIcon->installEventFilter(this);
    ui->Comments->installEventFilter(this);
    connect(ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

AboutDialog::~AboutDialog()
{
    delete ui;
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The second press of a double-click arrives as a double-click event, not as a
    // press: a double-click on the icon counts as one click, and a click on the
    // comments line never counts as a double-click.
    if (watched == ui->ProgramIcon && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        CountIconClick();
    else if (watched == ui->Comments && event->type() == QEvent::MouseButtonDblClick
             && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        CountCommentsDoubleClick();
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::SetSettingsFile(const QString& path)
{
    // Shortened in the middle to the box's width, the whole path in the tooltip.
    ui->SettingsFile->setFullText(QStringLiteral("設定ファイル: ") + QDir::toNativeSeparators(path));
    ui->SettingsFile->setToolTip(QDir::toNativeSeparators(path));
}

void AboutDialog::CountIconClick()
{
    if (CtrlDown())
        ++IconCtrlClicks;
    if (IconCtrlClicks >= GestureCount)
        emit debugSwitchRequested();
}

void AboutDialog::CountCommentsDoubleClick()
{
    if (CtrlDown())
        ++CommentsCtrlDblClicks;
    if (CommentsCtrlDblClicks >= GestureCount)
        emit serviceMenuRequested();
}
