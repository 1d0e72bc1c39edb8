#pragma once
// Number edit with up/down buttons for octets, ports, MAC bytes and 16-bit board
// parameters. Shows decimal or upper-case hexadecimal (optionally zero-padded, so
// MAC bytes read "0A"); the range is the spin box's minimum and maximum.
//
// What the user types stays as typed: a number outside the range (70000 in a port) or
// an empty field is not cut down to something that fits, nor put back to the last
// value when the field loses the focus. The field is marked instead (reddish, with the
// range in its tool tip) and value() keeps the last number that was in range, so
// whoever takes the value asks IsMarked() first. Only digits of the field's base can
// be typed; values set by the program are bounded to the range as before.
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

    // The text shown is not a number within the range.
    bool IsMarked() const { return !hasAcceptableInput(); }
    // The range as the user reads it: "0〜65535", "00〜FF".
    QString RangeText() const;
    // Puts text into the field as if typed (a row of edits spreading a pasted address).
    void SetTypedText(const QString& text);

    // Lets the field take a separator (the "." of a dotted address): a text holding
    // it is handed to partsEntered, cut at the separator, for the row the field
    // belongs to; without a separator it cannot be typed.
    void SetPartSeparator(QChar separator) { m_separator = separator; }

signals:
    // The text typed or pasted holds the separator: its parts, in order (a "." typed
    // after "10" gives "10" and an empty part).
    void partsEntered(const QStringList& parts);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
    // The spin box puts its last value back when it loses the focus, on Enter and
    // when it is shown or hidden; a marked text is kept through them.
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A value set by the program replaces the text without a word to the field (the
    // spin box blocks the edit's signals): the mark follows at the next paint.
    void paintEvent(QPaintEvent* event) override;

private:
    void TextEdited(const QString& text);
    void ShowMark();
    template <typename BaseHandler>
    void KeepingMarkedText(BaseHandler base);

    int m_hexDigits = 0;
    QChar m_separator;
    // The text before the key or menu that changed it, to tell what was inserted (the
    // spin box changes the text with the edit's signals blocked: a value set by the
    // program is not seen on the way).
    QString m_textBefore;
    bool m_markShown = false;
};

// The first number edit of the form (a dialog) whose text is no value in its range;
// nullptr when there is none.
NumberEdit* FirstMarkedNumber(const QWidget* form);
// For a dialog's OK: puts the focus on the first marked number edit and selects its
// text; true when there was one, and the dialog stays open (it must not take the
// last value in range in place of what the field shows).
bool FocusMarkedNumber(const QWidget* form);
