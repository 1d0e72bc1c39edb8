#include "widgets/numberedit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>

namespace {
// Enough for any typed number to stay readable in the field; longer runs of digits
// are refused keystroke by keystroke, like any other character.
constexpr int MaxTypedDigits = 10;

// A light red that the field's dark text stays readable on.
const QColor MarkColor(255, 214, 214);

bool AllDigits(const QString& text, int base)
{
    for (const QChar c : text) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        const QChar lower = c.toLower();
        const bool hexLetter = lower >= QLatin1Char('a') && lower <= QLatin1Char('f');
        if (!digit && !(base == 16 && hexLetter))
            return false;
    }
    return true;
}
}  // namespace

NumberEdit::NumberEdit(QWidget* parent) : QSpinBox(parent)
{
    setRange(0, 255);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The spin box writes its value into the edit only when first shown: until then
    // an empty text would read as emptied by the user.
    lineEdit()->setText(textFromValue(value()));
    connect(lineEdit(), &QLineEdit::textChanged, this, &NumberEdit::TextEdited);
}

void NumberEdit::setHexMode(bool on)
{
    setDisplayIntegerBase(on ? 16 : 10);
    // Re-render the current value in the new base.
    setValue(value());
    lineEdit()->setText(textFromValue(value()));
}

void NumberEdit::setHexDigits(int digits)
{
    m_hexDigits = digits < 0 ? 0 : digits;
    lineEdit()->setText(textFromValue(value()));
}

QString NumberEdit::RangeText() const
{
    return QStringLiteral("%1〜%2").arg(textFromValue(minimum()), textFromValue(maximum()));
}

void NumberEdit::SetTypedText(const QString& text)
{
    lineEdit()->setText(text);
}

QString NumberEdit::textFromValue(int value) const
{
    if (!hexMode())
        return QString::number(value);
    return QString::number(value, 16).toUpper().rightJustified(m_hexDigits, QLatin1Char('0'));
}

int NumberEdit::valueFromText(const QString& text) const
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, hexMode() ? 16 : 10);
    return ok ? v : value();
}

QValidator::State NumberEdit::validate(QString& text, int& pos) const
{
    Q_UNUSED(pos);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QValidator::Intermediate;
    if (!m_separator.isNull() && t.contains(m_separator))
        return QValidator::Intermediate;  // the row takes it apart (TextEdited)
    const int base = hexMode() ? 16 : 10;
    if (t.size() > MaxTypedDigits || !AllDigits(t, base))
        return QValidator::Invalid;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok)
        return QValidator::Invalid;
    // Out of range: kept and marked (ShowMark), never refused keystroke by keystroke,
    // which turned 70000 into 7000.
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void NumberEdit::TextEdited(const QString& text)
{
    const QString before = m_textBefore;
    m_textBefore = text;
    if (!m_separator.isNull() && text.contains(m_separator)) {
        // What was just inserted: it ends at the cursor, and the text after the cursor
        // is the end of the text before; before it, what the two texts share. A pasted
        // address replaces the field's number; a typed separator ends it.
        const qsizetype cursor = lineEdit()->cursorPosition();
        const qsizetype tail = text.size() - cursor;
        const qsizetype headLimit = std::min(cursor, before.size() - tail);
        qsizetype head = 0;
        while (head < headLimit && before[head] == text[head])
            ++head;
        const QString inserted = text.mid(head, cursor - head);
        const bool pasted = inserted.size() > 1 && inserted.contains(m_separator);
        emit partsEntered((pasted ? inserted : text).trimmed().split(m_separator));
        // The row left the field its own part, or kept the whole text (marked).
    }
    ShowMark();
}

void NumberEdit::ShowMark()
{
    const bool marked = IsMarked();
    if (marked == m_markShown)
        return;
    m_markShown = marked;
    // Only the base colour is the field's own; an empty palette gives back the one
    // inherited from the panel.
    QPalette p;
    if (marked)
        p.setColor(QPalette::Base, MarkColor);
    setPalette(p);
    lineEdit()->setToolTip(marked ? QStringLiteral("%1 の値を入力してください").arg(RangeText()) : QString());
}

template <typename BaseHandler>
void NumberEdit::KeepingMarkedText(BaseHandler base)
{
    const QString typed = lineEdit()->text();
    const bool keep = IsMarked();
    base();
    if (keep && lineEdit()->text() != typed)
        lineEdit()->setText(typed);
}

void NumberEdit::focusOutEvent(QFocusEvent* event)
{
    KeepingMarkedText([&] { QSpinBox::focusOutEvent(event); });
}

void NumberEdit::keyPressEvent(QKeyEvent* event)
{
    m_textBefore = lineEdit()->text();
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return)
        KeepingMarkedText([&] { QSpinBox::keyPressEvent(event); });
    else
        QSpinBox::keyPressEvent(event);
}

void NumberEdit::contextMenuEvent(QContextMenuEvent* event)
{
    m_textBefore = lineEdit()->text();  // its "貼り付け" changes the text
    QSpinBox::contextMenuEvent(event);
}

void NumberEdit::showEvent(QShowEvent* event)
{
    KeepingMarkedText([&] { QSpinBox::showEvent(event); });
}

void NumberEdit::hideEvent(QHideEvent* event)
{
    KeepingMarkedText([&] { QSpinBox::hideEvent(event); });
}

void NumberEdit::paintEvent(QPaintEvent* event)
{
    ShowMark();
    QSpinBox::paintEvent(event);
}

NumberEdit* FirstMarkedNumber(const QWidget* form)
{
    for (NumberEdit* edit : form->findChildren<NumberEdit*>())
        if (edit->IsMarked())
            return edit;
    return nullptr;
}

bool FocusMarkedNumber(const QWidget* form)
{
    NumberEdit* marked = FirstMarkedNumber(form);
    if (!marked)
        return false;
    marked->setFocus(Qt::OtherFocusReason);
    marked->selectAll();
    return true;
}
