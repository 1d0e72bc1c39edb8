/*
 * Marks the fields whose value differs from a remembered one. Watch keeps each field's own style
 * sheet and ties its change signal to Recheck; TakeAsShown stores the current values as the
 * baseline. Recheck compares the two and writes the result into the "edited" property, which
 * Edited reads back, so no separate list of marks has to be kept in step.
 */
#include "app/paneledits.h"

#include "widgets/radiogroup.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>

const char* const PanelEdits::EditedStyle = "background-color: #FFF1B8;";

namespace {
// What a field shows, as a value comparable with what it showed before.
QVariant ValueOf(const QWidget* field)
{
    if (auto* spin = qobject_cast<const QSpinBox*>(field))
        return spin->value();
    if (auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(field))
        return button->isChecked();
    if (auto* combo = qobject_cast<const QComboBox*>(field))
        return combo->currentIndex();
    if (auto* group = qobject_cast<const RadioGroup*>(field))
        return group->itemIndex();
    // Two invalid variants compare equal, so a field of any other type never counts as edited.
    return {};
}
}  // namespace

void PanelEdits::Watch(const QList<QWidget*>& fields)
{
    for (QWidget* field : fields) {
        m_fields << field;
        m_ownStyle.insert(field, field->styleSheet());
        const auto recheck = [this, field] { Recheck(field); };
        if (auto* spin = qobject_cast<QSpinBox*>(field))
            connect(spin, &QSpinBox::valueChanged, this, recheck);
        else if (auto* line = qobject_cast<QLineEdit*>(field))
            connect(line, &QLineEdit::textChanged, this, recheck);
        else if (auto* button = qobject_cast<QAbstractButton*>(field))
            connect(button, &QAbstractButton::toggled, this, recheck);
        else if (auto* combo = qobject_cast<QComboBox*>(field))
            connect(combo, &QComboBox::currentIndexChanged, this, recheck);
        else if (auto* group = qobject_cast<RadioGroup*>(field))
            connect(group, &RadioGroup::itemIndexChanged, this, recheck);
    }
}

void PanelEdits::TakeAsShown()
{
    for (QWidget* field : m_fields) {
        // The baseline goes in before Recheck, which then finds equal values and clears the mark:
        // with 5 shown and 7 typed, 7 becomes the new baseline.
        m_shown.insert(field, ValueOf(field));
        Recheck(field);
    }
}

QList<QWidget*> PanelEdits::Edited() const
{
    QList<QWidget*> edited;
    for (QWidget* field : m_fields)
        if (field->property("edited").toBool())
            edited << field;
    return edited;
}

void PanelEdits::Recheck(QWidget* field)
{
    // Before the board was first shown there is nothing a value could differ from.
    const bool edited = m_shown.contains(field) && ValueOf(field) != m_shown.value(field);
    if (field->property("edited").toBool() == edited)
        return;
    // The property must be set before the style sheet: its selector is evaluated when the sheet is
    // applied, and Qt does not restyle a widget for a property change alone.
    field->setProperty("edited", edited);
    const QString own = m_ownStyle.value(field);
    const QString type = QString::fromLatin1(field->metaObject()->className());
    // Only the field itself: a radio group's buttons and a spin box's arrows keep theirs.
    field->setStyleSheet(edited ? own + QStringLiteral(" %1[edited=\"true\"] { %2 }").arg(type, QLatin1String(EditedStyle))
                                : own);
}
