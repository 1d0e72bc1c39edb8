#pragma once
// A one-line label for text that may be longer than its place (a file path, a port
// description): shortened with "…" where the place ends, in the middle by default
// so both the start and the file name stay visible, with the whole text as its
// tooltip. It asks for no width of its own, so a long text never widens a box of
// fixed size and pushes other lines out of it.
#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setFullText(const QString& text);
    QString fullText() const { return m_fullText; }
    void setElideMode(Qt::TextElideMode mode);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString m_fullText;
    Qt::TextElideMode m_mode = Qt::ElideMiddle;
};
