/*
 * Keeps the whole text apart from the shown one and cuts it afresh whenever the text, the mode or
 * the size changes.
 */
#include "widgets/elidedlabel.h"

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(false);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_fullText = text;
    setToolTip(text);
    Elide();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    Elide();
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(0, QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(0, QLabel::sizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void ElidedLabel::Elide()
{
    // Cutting from m_fullText rather than text() lets a widened label regain its letters.
    setText(fontMetrics().elidedText(m_fullText, m_mode, contentsRect().width()));
}
