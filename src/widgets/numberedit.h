#pragma once
// Number edit with up/down buttons for octets, ports, MAC bytes and 16-bit board
// parameters. Shows decimal or upper-case hexadecimal (optionally zero-padded, so
// MAC bytes read "0A"); the range is the spin box's minimum and maximum.
#include <QSpinBox>

class NumberEdit : public QSpinBox {
    Q_OBJECT
    Q_PROPERTY(bool hexMode READ hexMode WRITE setHexMode)
    Q_PROPERTY(int hexDigits READ hexDigits WRITE setHexDigits)
public:
    explicit NumberEdit(QWidget* parent = nullptr);

    bool hexMode() const { return displayIntegerBase() == 16; }
    void setHexMode(bool on);
    // Minimum number of hex digits shown (zero-padded); 0 = no padding.
    int hexDigits() const { return m_hexDigits; }
    void setHexDigits(int digits);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;

private:
    int m_hexDigits = 0;
};
