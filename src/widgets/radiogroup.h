#pragma once
// A titled group of exclusive radio buttons addressed by index, the way the board's
// code tables are: the stored code is the index of the chosen item. An index past
// the last item (or negative) selects nothing, so an unexpected code read from the
// board shows as "no choice" instead of silently picking an item.
#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex NOTIFY itemIndexChanged USER true)
    Q_PROPERTY(int columns READ columns WRITE setColumns)
public:
    explicit RadioGroup(QWidget* parent = nullptr);
    RadioGroup(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    QStringList items() const { return m_items; }
    void setItems(const QStringList& items);
    int count() const { return int(m_buttons.size()); }
    QRadioButton* button(int index) const;

    // -1 when nothing is chosen.
    int itemIndex() const;
    // Selects the item; an index outside 0..count()-1 clears the choice. Emits
    // itemIndexChanged but not itemClicked (that is the user's gesture only).
    void setItemIndex(int index);

    int columns() const { return m_columns; }
    void setColumns(int columns);

signals:
    // The user clicked an item (also when it was already chosen).
    void itemClicked(int index);
    void itemIndexChanged(int index);

private:
    void rebuild();

    QStringList m_items;
    QList<QRadioButton*> m_buttons;
    QButtonGroup* m_group;
    QGridLayout* m_layout;
    int m_columns = 1;
};
