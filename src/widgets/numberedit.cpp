#include "widgets/numberedit.h"

#include <QLineEdit>

NumberEdit::NumberEdit(QWidget* parent) : QSpinBox(parent)
{
    setRange(0, 255);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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
    if (!hexMode())
        return QSpinBox::validate(text, pos);
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QValidator::Intermediate;
    bool ok = false;
    const int v = t.toInt(&ok, 16);
    if (!ok)
        return QValidator::Invalid;
    if (v > maximum())
        return QValidator::Invalid;
    return v < minimum() ? QValidator::Intermediate : QValidator::Acceptable;
}
