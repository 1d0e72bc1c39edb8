#pragma once
// Which of the panels' fields hold a value the board does not: changed by the user (or
// filled from a file "開く" loaded) since the panels last showed the board, by a read
// or by a save the board took. Each such field carries the dynamic property "edited"
// and a pale yellow background, so a user sees what "設定の保存" would change and what
// closing the window would lose.
//
// A field counts as edited while its value differs from the one it showed then: typing
// a value and typing the old one back clears the mark.
#include <QHash>
#include <QList>
#include <QObject>
#include <QVariant>

class QWidget;

class PanelEdits : public QObject {
    Q_OBJECT
public:
    explicit PanelEdits(QObject* parent = nullptr) : QObject(parent) {}
    // The fields to watch: line edits, spin boxes, check boxes, combo boxes and the
    // window's radio groups.
    void Watch(const QList<QWidget*>& fields);
    // The fields now show what the board holds: no field is edited.
    void TakeAsShown();
    // The edited fields, in the order they were given to Watch.
    QList<QWidget*> Edited() const;
    bool Any() const { return !Edited().isEmpty(); }

    // The style a field gets while it is edited, on top of its own style sheet.
    static const char* const EditedStyle;

private:
    void Recheck(QWidget* field);

    QList<QWidget*> m_fields;
    QHash<QWidget*, QVariant> m_shown;     // empty until the first TakeAsShown
    QHash<QWidget*, QString> m_ownStyle;   // each field's style sheet without the mark
};
